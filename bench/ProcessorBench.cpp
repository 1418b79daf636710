// processBlock per frame, stereo at 48 kHz, beside a floor: only the transcendental calls a stereo
// frame cannot do without (the LFO's and both tremolos' double-precision sines, and the saturation's
// tanh calls: one per channel plus the shared normaliser).
//
// The plain benchmarks give each figure on its own. The Ratio benchmarks time the two sides of a
// ratio alternately, block by block, in the same loop, so a slower spell of a shared machine slows
// both sides alike; their counters are the ratios.
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int sourceLength = 8192;

    // Every parameter at normalised 0.6, so every stage does real work: saturation 30.4, tremolo at
    // 18.4 Hz.
    constexpr float normalisedSetting = 0.6f;
    constexpr double saturation = 1.0 + 49.0 * normalisedSetting;
    constexpr double tremoloHz = 1.0 + 29.0 * normalisedSetting;

    juce::AudioBuffer<float> makeSource()
    {
        juce::AudioBuffer<float> source (2, sourceLength);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < sourceLength; ++n)
                source.setSample (c, n, 0.8f * std::sin (0.01f * (float) n * (float) (c + 1)));
        return source;
    }

    // A prepared processor fed blocks of one size from a long source, so the input is not a single
    // block's worth of cache lines; each block is a fresh copy (a memcpy, the same cost per frame at
    // every size).
    class ProcessorRun
    {
    public:
        explicit ProcessorRun (int size) : blockSize (size), buffer (2, size)
        {
            processor.prepareToPlay (sampleRate, blockSize);
            for (auto* p : processor.getParameters())
                p->setValueNotifyingHost (normalisedSetting);
        }

        void processBlock()
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, source, c, offset % (sourceLength - blockSize + 1), blockSize);
            offset += blockSize;
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

    private:
        juce::ScopedJuceInitialiser_GUI juce;
        AudioPluginAudioProcessor processor;
        const int blockSize;
        const juce::AudioBuffer<float> source = makeSource();
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        int offset = 0;
    };

    // The floor's calls, with the arguments processBlock meets in the runs above, precomputed so only
    // the calls are timed.
    class TranscendentalCalls
    {
    public:
        TranscendentalCalls()
        {
            for (int n = 0; n < sourceLength; ++n)
            {
                const auto i = (size_t) n;
                lfoArgument[i] = 6.28318530718 * (n * 4.0 / sampleRate);
                tremoloArgument[i] = 6.28318530718 * (n * tremoloHz / sampleRate);
                const auto d = (float) (saturation * std::abs (std::sin (lfoArgument[i])));
                const auto gain = 0.75f + 0.25f * (float) std::sin (tremoloArgument[i]);
                drive[i] = d;
                driven0[i] = d * 0.8f * std::sin (0.01f * (float) n) * gain;
                driven1[i] = d * 0.8f * std::sin (0.02f * (float) n) * gain;
            }
        }

        void frames (int count)
        {
            for (int k = 0; k < count; ++k)
            {
                benchmark::DoNotOptimize (std::sin (lfoArgument[next]));
                benchmark::DoNotOptimize (std::sin (tremoloArgument[next]));
                benchmark::DoNotOptimize (std::sin (tremoloArgument[next] + 0.1));
                benchmark::DoNotOptimize (std::tanh (drive[next]));
                benchmark::DoNotOptimize (std::tanh (driven0[next]));
                benchmark::DoNotOptimize (std::tanh (driven1[next]));
                next = (next + 1) % (size_t) sourceLength;
            }
        }

    private:
        std::vector<double> lfoArgument = std::vector<double> (sourceLength);
        std::vector<double> tremoloArgument = std::vector<double> (sourceLength);
        std::vector<float> drive = std::vector<float> (sourceLength);
        std::vector<float> driven0 = std::vector<float> (sourceLength);
        std::vector<float> driven1 = std::vector<float> (sourceLength);
        size_t next = 0;
    };

    template <typename Work>
    double secondsFor (Work&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    void ProcessBlock (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        ProcessorRun run (blockSize);
        for (auto _ : state)
            run.processBlock();
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void TranscendentalFloor (benchmark::State& state)
    {
        TranscendentalCalls calls;
        for (auto _ : state)
            calls.frames (1);
        state.SetItemsProcessed (state.iterations());
    }

    // processBlock's cost per frame over the floor's, at one block size.
    void ProcessBlockOverFloorRatio (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        ProcessorRun run (blockSize);
        TranscendentalCalls calls;
        double processSeconds = 0.0, floorSeconds = 0.0;
        for (auto _ : state)
        {
            processSeconds += secondsFor ([&] { run.processBlock(); });
            floorSeconds += secondsFor ([&] { calls.frames (blockSize); });
        }
        const auto frames = (double) state.iterations() * blockSize;
        state.counters["ratio"] = processSeconds / floorSeconds;
        state.counters["process_ns"] = 1.0e9 * processSeconds / frames;
        state.counters["floor_ns"] = 1.0e9 * floorSeconds / frames;
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // The cost per frame of blocks of 32 over that of blocks of 4096, the same number of frames each.
    void Block32OverBlock4096Ratio (benchmark::State& state)
    {
        ProcessorRun small (32), large (4096);
        double smallSeconds = 0.0, largeSeconds = 0.0;
        for (auto _ : state)
        {
            smallSeconds += secondsFor ([&] { for (int k = 0; k < 4096 / 32; ++k) small.processBlock(); });
            largeSeconds += secondsFor ([&] { large.processBlock(); });
        }
        state.counters["ratio"] = smallSeconds / largeSeconds;
        state.SetItemsProcessed (state.iterations() * 4096);
    }
}

BENCHMARK (ProcessBlock)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (TranscendentalFloor);
BENCHMARK (ProcessBlockOverFloorRatio)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (Block32OverBlock4096Ratio);
