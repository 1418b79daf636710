// Zintra.vst3 as a host sees it through JUCE's VST3 hosting: what it lists, how its audio compares with
// the processor run in-process, and how it keeps its state.
#include "support/HostedPlugin.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
    // The index is not checked: JUCE's array gives a null pointer for one out of range, and this
    // would dereference it. Callers stay within 0 to 5, the six parameters before Bypass.
    juce::AudioProcessorParameter& hostedParameter (juce::AudioProcessor& instance, int index)
    {
        return *instance.getParameters()[index];
    }

    // Normalised values a host might automate, one row per block group.
    const float automation[][6] {
        { 0.5f, 1.0f, 0.137931f, 0.5f, 0.0f, 0.5f },
        { 0.85f, 0.6f, 0.4f, 0.9f, 0.4f, 1.0f },
        { 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.3f },
        { 0.62f, 0.75f, 0.05f, 1.0f, 0.05f, 0.8f },
    };
}

TEST (HostedPlugin, DescriptionAsAHostListsIt)
{
    const auto d = zintraDescription();
    EXPECT_EQ (d.name, "Zintra");
    EXPECT_EQ (d.manufacturerName, "Orvane");
    EXPECT_EQ (d.version, "0.0.6");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_FALSE (d.isInstrument);

    // The description is only what the plug-in announces; the channel and bus counts need a live
    // instance.
    auto instance = loadZintra (44100.0, 512);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance->getBusCount (true), 1);
    EXPECT_EQ (instance->getBusCount (false), 1);
}

TEST (HostedPlugin, ListsTheSixParametersThenBypass)
{
    auto instance = loadZintra (44100.0, 512);
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 7);

    const char* names[] { "detune", "bit-depth", "frequency", "mod-depth", "saturation", "dry/wet", "Bypass" };
    // The third default, 4/29, is about 0.137931. The first automation row above holds the same
    // six values, so the audio comparison starts from the default settings.
    const float defaults[] { 0.5f, 1.0f, 4.0f / 29.0f, 0.5f, 0.0f, 0.5f, 0.0f }; // normalised
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (parameters[i]->getName (100), names[i]) << i;
        EXPECT_NEAR (parameters[i]->getDefaultValue(), defaults[i], 1e-6f) << names[i];
        EXPECT_NEAR (parameters[i]->getValue(), defaults[i], 1e-6f) << names[i];
    }
    // Bypass comes last, at index 6, so the loops over six parameters in the other tests leave it
    // alone.
    EXPECT_TRUE (parameters[6] == instance->getBypassParameter());
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST (HostedPlugin, AudioMatchesTheProcessorInProcessSampleForSample)
{
    for (const int blockSize : { 64, 480 })
    {
        SCOPED_TRACE (blockSize);
        const double rate = 48000.0;
        auto hosted = loadZintra (rate, blockSize);
        hosted->setPlayConfigDetails (2, 2, rate, blockSize);
        hosted->prepareToPlay (rate, blockSize);

        AudioPluginAudioProcessor local;
        // The reference runs the same processor class directly in the test, prepared with the same
        // rate and block size, so a difference in the output comes from the path through the
        // hosted plug-in.
        local.prepareToPlay (rate, blockSize);

        juce::MidiBuffer midi;
        for (int block = 0; block < 120; ++block)
        {
            // Set by the host between blocks; it must reach the audio at the next block.
            const auto& row = automation[(block / 30) % 4];
            // Each row holds for 30 blocks, so the 120 blocks go through all four rows once:
            // blocks 0 to 29 use row 0, blocks 30 to 59 row 1. The values are sent again in each
            // block, also when they have not changed.
            for (int i = 0; i < 6; ++i)
            {
                hostedParameter (*hosted, i).setValueNotifyingHost (row[i]);
                local.getParameters()[i]->setValueNotifyingHost (row[i]);
            }

            juce::AudioBuffer<float> viaHost (2, blockSize);
            // The offset is the number of frames already played, so the signal runs on from block
            // to block.
            fillSignal (viaHost, block * blockSize, 7);
            // Copied before either side runs, because processBlock overwrites its buffer with the
            // output.
            juce::AudioBuffer<float> inProcess (viaHost);

            hosted->processBlock (viaHost, midi);
            local.processBlock (inProcess, midi);

            // Exact equality, with no tolerance. ASSERT stops at the first differing sample, which
            // keeps one early difference from flooding the log.
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < blockSize; ++n)
                    ASSERT_EQ (viaHost.getSample (c, n), inProcess.getSample (c, n))
                        << "block " << block << " channel " << c << " frame " << n;
        }
        hosted->releaseResources();
    }
}

TEST (HostedPlugin, StateSavedByTheHostRestoresIntoAFreshInstance)
{
    auto first = loadZintra (44100.0, 256);
    // The values of row 3 all differ from the defaults, so a second instance that ignored the
    // state would fail the comparison below.
    for (int i = 0; i < 6; ++i)
        hostedParameter (*first, i).setValueNotifyingHost (automation[3][i]);

    juce::MemoryBlock state;
    first->getStateInformation (state);

    auto second = loadZintra (44100.0, 256);
    second->setStateInformation (state.getData(), (int) state.getSize());

    // The same values in their own units, as the plug-in shows them to the host. (The first instance
    // still reports the normalised value the host set; the plug-in snapped it to the parameter's
    // interval, which is what was saved.)
    for (int i = 0; i < 6; ++i)
    {
        auto& before = hostedParameter (*first, i);
        auto& after = hostedParameter (*second, i);
        // The text is compared as well as the number, since it shows the value after rounding to
        // the parameter's own units. The number gets a tolerance of 1e-4, because the first
        // instance may still report it unsnapped.
        EXPECT_EQ (after.getText (after.getValue(), 100), before.getText (before.getValue(), 100)) << i;
        EXPECT_NEAR (after.getValue(), before.getValue(), 1e-4f) << i;
    }
}

TEST (HostedPlugin, BadSamplesNeverCrashAndTheOutputRecovers)
{
    // Not only NaN and the infinities: the large finite values can overflow or go out of range in
    // later arithmetic although they pass a finiteness check.
    const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), 1.0e30f, -3.0e38f, 65537.0f };
    const int blockSize = 100;
    auto hosted = loadZintra (44100.0, blockSize);
    hosted->setPlayConfigDetails (2, 2, 44100.0, blockSize);
    hosted->prepareToPlay (44100.0, blockSize);
    hostedParameter (*hosted, 0).setValueNotifyingHost (0.9f); // detune away from 0: the taps drift
    hostedParameter (*hosted, 4).setValueNotifyingHost (1.0f); // full saturation

    juce::MidiBuffer midi;
    int frame = 0;
    int lastBadFrame = -1;
    int lastNonFiniteFrame = -1;
    for (int block = 0; block < 60; ++block)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        fillSignal (buffer, frame);
        // Only blocks 10 to 19 are spoiled, frames 1000 to 1999, so clean signal comes before and
        // 40 clean blocks follow in which the output can recover.
        if (block >= 10 && block < 20)
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < blockSize; n += 3)
                {
                    // Walks through the six bad values, one for every third frame, and shifts by
                    // one per block and channel. In block 10 the first frame takes index 10 % 6 =
                    // 4 on the left and 5 on the right, so the channels get different values at
                    // the same moment.
                    buffer.setSample (c, n, bad[(size_t) (n / 3 + block + c) % std::size (bad)]);
                    lastBadFrame = frame + n;
                }

        hosted->processBlock (buffer, midi);
        // The buffer now holds the output. Frames are counted from the start of the run, so this
        // position can be compared with that of the last bad input.
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < blockSize; ++n)
                if (! std::isfinite (buffer.getSample (c, n)))
                    lastNonFiniteFrame = frame + n;
        frame += blockSize;
    }

    ASSERT_GT (lastBadFrame, 0);
    // The last bad frame is 1999, so the output must be finite from frame 2999 on, at most 1000
    // frames later. If no output was ever non-finite, the -1 passes.
    EXPECT_LT (lastNonFiniteFrame, lastBadFrame + 1000);
}

TEST (HostedPlugin, SurvivesChangingBlocksRatesAndLayoutsThroughTheWrapper)
{
    auto hosted = loadZintra (44100.0, 4096);
    juce::MidiBuffer midi;
    // The fixed seed repeats the same block sizes in each run, so a failure can be reproduced.
    juce::Random random (7);
    int frame = 0;
    long nonFinite = 0;

    // Going from stereo to mono and back checks both directions of the change, each channel count
    // at three rates, on a single instance that lives through all nine settings.
    for (const int channels : { 2, 1, 2 })
        for (const double rate : { 22050.0, 96000.0, 192000.0 })
        {
            const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            // Set before prepareToPlay, which then prepares for the new channel count. On the
            // later passes releaseResources has already ended the previous setting.
            ASSERT_TRUE (hosted->setBusesLayout (layout)) << channels;
            hosted->prepareToPlay (rate, 4096);

            for (int block = 0; block < 30; ++block)
            {
                // nextInt (4097) gives 0 to 4096, so empty blocks and blocks of the full prepared
                // size can both come up. Blocks 0, 5, 10 and so on hold a single frame, which
                // random sizes would rarely hit.
                const auto size = block % 5 == 0 ? 1 : random.nextInt (4097);
                juce::AudioBuffer<float> buffer (channels, size);
                fillSignal (buffer, frame);
                frame += size;
                hosted->processBlock (buffer, midi);
                for (int c = 0; c < channels; ++c)
                    for (int n = 0; n < size; ++n)
                        nonFinite += std::isfinite (buffer.getSample (c, n)) ? 0 : 1;
            }
            hosted->releaseResources();
        }

    // Counted over the whole run and checked once, so one bad stretch gives one failure and does
    // not stop the later settings from running.
    EXPECT_EQ (nonFinite, 0);
}
