/*
 * Runs one processor under simultaneous use from several threads and checks that it stays sane.
 * Worker threads loop until a shared stop flag is set, each counting its finished rounds, while
 * the main thread opens and closes editors for a fixed time. Results are judged only after the
 * workers have been joined, so the counters and parameter values no longer change while they are
 * read.
 */
#include "editor/EditorTestSupport.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace testing_support;

namespace
{
    constexpr int blockSize = 256;
    constexpr juce::uint32 runMilliseconds = 2000;

    // Counts what a worker thread got done, so the test can tell that every part really ran.
    struct Worker
    {
        std::atomic<long> rounds { 0 };
        std::thread thread;
    };

    bool allFiniteAndInRange (AudioPluginAudioProcessor& processor)
    {
        for (auto* p : processor.getParameters())
        {
            auto& parameter = dynamic_cast<juce::AudioParameterFloat&> (*p);
            const auto value = parameter.get();
            // The finite check is needed on its own: NaN compares false with both range ends and
            // would otherwise pass.
            if (! std::isfinite (value) || value < parameter.range.start || value > parameter.range.end)
                return false;
        }
        return true;
    }
}

// A host's threads at once: the audio thread processes blocks while two automation threads move all
// six parameters, a third saves and restores the state, and the message thread (this one) opens,
// paints and closes the editor with the message loop running in between.
TEST (Concurrency, AudioEditorAutomationAndStateRunTogether)
{
    AudioPluginAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    std::atomic<bool> stop { false };
    std::atomic<bool> outputFinite { true };

    Worker audio;
    audio.thread = std::thread ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Nothing paces this loop: a block stands for about 5.3 ms of sound (256 / 48000), but the
        // next one starts at once, which packs more overlaps into the run.
        for (int frame = 0; ! stop; frame += blockSize)
        {
            fillSignal (buffer, frame);
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < blockSize; ++n)
                    if (! std::isfinite (buffer.getSample (c, n)))
                        outputFinite = false;
            ++audio.rounds;
        }
    });

    Worker automation[2];
    for (int t = 0; t < 2; ++t)
        automation[t].thread = std::thread ([&, t] {
            // Seeds 1 and 2 give the two threads different value sequences.
            juce::Random random (t + 1);
            while (! stop)
            {
                for (auto* parameter : processor.getParameters())
                {
                    parameter->beginChangeGesture();
                    parameter->setValueNotifyingHost (random.nextFloat());
                    parameter->endChangeGesture();
                }
                ++automation[t].rounds;
            }
        });

    Worker state;
    state.thread = std::thread ([&] {
        while (! stop)
        {
            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            // Automation may land between the save and this restore and be overwritten, so no
            // particular final value can be expected, only one in range.
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            ++state.rounds;
        }
    });

    long editorsOpened = 0;
    const auto end = juce::Time::getMillisecondCounter() + runMilliseconds;
    while (juce::Time::getMillisecondCounter() < end)
    {
        auto editor = testing_support::openEditor (processor);
        ASSERT_NE (editor, nullptr);
        ++editorsOpened;

        for (int i = 0; i < 5; ++i)
        {
            deliverAsyncMessages();
            editor->createComponentSnapshot (editor->getLocalBounds());
            // Five passes of at least 2 ms keep each editor open for 10 ms or more, so a run opens
            // about 200 at most.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        editor.reset();
        deliverAsyncMessages();
    }

    stop = true;
    audio.thread.join();
    for (auto& a : automation)
        a.thread.join();
    state.thread.join();
    // Delivers what the workers left posted while the processor still exists.
    deliverAsyncMessages();

    EXPECT_TRUE (outputFinite);
    EXPECT_TRUE (allFiniteAndInRange (processor));
    EXPECT_GT (audio.rounds, 0);
    EXPECT_GT (automation[0].rounds, 0);
    EXPECT_GT (automation[1].rounds, 0);
    EXPECT_GT (state.rounds, 0);
    EXPECT_GT (editorsOpened, 0);
}
