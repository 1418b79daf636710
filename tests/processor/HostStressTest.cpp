// The processor treated the way real hosts treat it: odd and changing block sizes, every common
// sample rate, re-preparing mid-stream, processing before preparing or after releasing, layouts
// switched between prepares, and many instances on many threads. Nothing may allocate, lock or
// write on the audio path, and finite input must always give finite output.
#include "support/AllocationCounter.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testing_support;

namespace
{
    class StressedProcessor
    {
    public:
        StressedProcessor()
        {
            // Every stage working: detune away from 0, coarse crushing, deep fast tremolo, hard saturation.
            setAllParameters (processor, { 0.8f, 6.0f, 25.0f, 1.0f, 45.0f, 0.9f });
        }

        // Processes one block of fresh input through the processor, watching the audio path.
        void process (int channels, int frames)
        {
            buffer.setSize (channels, frames, false, false, true);
            fillSignal (buffer, frame);
            frame += frames;
            {
                RealtimeWatch watch;
                processor.processBlock (buffer, midi);
                violations += watch.violations();
            }
            for (int c = 0; c < channels; ++c)
                for (int n = 0; n < frames; ++n)
                    if (! std::isfinite (buffer.getSample (c, n)))
                        ++nonFinite;
        }

        void expectClean() const
        {
            EXPECT_EQ (violations.allocations, 0);
            EXPECT_EQ (violations.locks, 0);
            EXPECT_EQ (violations.writes, 0);
            EXPECT_EQ (nonFinite, 0);
        }

        AudioPluginAudioProcessor processor;
        juce::AudioBuffer<float> buffer { 2, 8192 }; // room for the largest block, so resizing never allocates
        juce::MidiBuffer midi;
        RealtimeViolations violations;
        long nonFinite = 0;
        int frame = 0;
    };
}

TEST (HostStress, BlockSizesFixedAndChangingFromBlockToBlock)
{
    for (const int size : { 1, 7, 64, 4096 })
    {
        SCOPED_TRACE (size);
        StressedProcessor s;
        s.processor.prepareToPlay (48000.0, size);
        for (int block = 0; block < juce::jmax (8, 20000 / size); ++block)
            s.process (2, size);
        s.expectClean();
    }

    StressedProcessor s;
    s.processor.prepareToPlay (44100.0, 4096);
    juce::Random random (42);
    for (int block = 0; block < 400; ++block)
        s.process (2, random.nextInt (4097)); // 0 to 4096, as hosts that split blocks at automation points do
    s.expectClean();
}

TEST (HostStress, SampleRatesFrom22050To192000)
{
    for (const double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        StressedProcessor s;
        s.processor.prepareToPlay (rate, 512);
        for (int block = 0; block < 100; ++block)
            s.process (2, 512);
        s.expectClean();
        EXPECT_EQ (s.processor.getTremolo (0).getOscillator().getSampleRate(), (float) rate);
    }
}

TEST (HostStress, PrepareAgainReleaseAndProcessBeforePrepare)
{
    StressedProcessor s;
    s.process (2, 256); // before any prepareToPlay
    s.processor.prepareToPlay (44100.0, 256);
    s.process (2, 256);
    s.processor.prepareToPlay (96000.0, 128); // again, mid-stream
    s.process (2, 128);
    s.processor.releaseResources();
    s.process (2, 128); // after release, without a new prepare
    s.processor.prepareToPlay (48000.0, 1024);
    s.process (2, 1024);
    s.expectClean();
}

TEST (HostStress, SwitchingBetweenMonoAndStereoBetweenPrepares)
{
    StressedProcessor s;
    for (int round = 0; round < 6; ++round)
    {
        const int channels = round % 2 == 0 ? 1 : 2;
        setLayout (s.processor, channels);
        s.processor.prepareToPlay (48000.0, 300);
        for (int block = 0; block < 20; ++block)
            s.process (channels, 300);
    }
    s.expectClean();
}

TEST (HostStress, EightInstancesOnEightThreadsMatchOneInstance)
{
    constexpr int blocks = 200, blockSize = 256;
    const auto runOne = [] {
        StressedProcessor s;
        s.processor.prepareToPlay (48000.0, blockSize);
        std::vector<float> output;
        for (int block = 0; block < blocks; ++block)
        {
            s.process (2, blockSize);
            for (int c = 0; c < 2; ++c)
                output.insert (output.end(), s.buffer.getReadPointer (c), s.buffer.getReadPointer (c) + blockSize);
        }
        s.expectClean();
        return output;
    };

    const auto reference = runOne();

    std::vector<std::vector<float>> results (8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back ([&, t] { results[t] = runOne(); });
    for (auto& thread : threads)
        thread.join();

    for (size_t t = 0; t < results.size(); ++t)
        EXPECT_TRUE (results[t] == reference) << "instance " << t;
}
