/*
 * Checks the answers the processor gives a host that asks about it: supported channel layouts,
 * buses, name, MIDI, tail, latency, bypass and programs. Each test builds its own processor and
 * questions it without preparing it or processing audio. The last test obtains one through
 * createPluginFilter, the function JUCE's plugin wrappers call.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    using Set = juce::AudioChannelSet;

    // Builds one input and one output bus, the same number the processor has. JUCE refuses a
    // layout with another bus count before asking the processor, so the cases would then say
    // nothing about its channel rules.
    juce::AudioProcessor::BusesLayout layout (const Set& in, const Set& out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    }

    struct LayoutCase
    {
        const char* name;
        Set input;
        Set output;
        bool accepted;
    };
}

TEST (ProcessorAnswers, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    // Equal input and output are not enough: both disabled, quadraphonic and 5.1 match on each
    // side and are still refused.
    const LayoutCase cases[] {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "disabled output", Set::stereo(), Set::disabled(), false },
        { "both disabled", Set::disabled(), Set::disabled(), false },
        { "disabled input", Set::disabled(), Set::stereo(), false },
        { "quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false },
        { "5.1", Set::create5point1(), Set::create5point1(), false },
    };

    // One processor can serve all the cases, because the check only asks and does not apply the
    // layout.
    AudioPluginAudioProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout (c.input, c.output)), c.accepted) << c.name;
}

TEST (ProcessorAnswers, BusesAreOneStereoInputAndOutput)
{
    AudioPluginAudioProcessor processor;
    // These assert because getBus gives null for a bus that does not exist, and the lines below
    // dereference bus 0.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
}

TEST (ProcessorAnswers, IdentityMidiAndTail)
{
    AudioPluginAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Zintra");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    // Null means that no parameter of the processor acts as its bypass switch.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
}

TEST (ProcessorAnswers, OneUnnamedProgramThatNeverChanges)
{
    AudioPluginAudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Index 3 lies beyond the single program, and selecting it must leave program 0 current.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.changeProgramName (0, "renamed");
    // Index 0 shows that the rename had no effect; 5 and -1 show that an index out of range also
    // gets an empty name.
    for (const int index : { 0, 5, -1 })
        EXPECT_TRUE (processor.getProgramName (index).isEmpty()) << index;
}

TEST (ProcessorAnswers, CreatePluginFilterBuildsTheProcessor)
{
    // The function returns a raw pointer that the caller owns, so the unique_ptr deletes the
    // processor even when the assertion leaves the test early.
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    ASSERT_NE (dynamic_cast<AudioPluginAudioProcessor*> (created.get()), nullptr);
}
