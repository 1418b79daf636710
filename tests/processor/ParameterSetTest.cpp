/*
 * Holds the processor's parameters to a written list of ids, names, ranges and defaults, in order,
 * since the tests find parameters by index. Further tests check the skewed bit-depth range,
 * clamping of values outside a range, and which ids reach parameterChanged. Values appear in two
 * scales: get, assignment and the value tree state's raw values use the parameter's own units,
 * while setValueNotifyingHost takes 0 to 1.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        float minimum, maximum, interval, skew, defaultValue;
    };

    // Written out here rather than taken from the processor's table, so that a change there shows.
    const ExpectedParameter expectedParameters[] {
        { "detuneKnob", "detune", -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "bitDepthKnob", "bit-depth", 4.0f, 16.0f, 0.001f, 0.2f, 16.0f },
        { "modFreqKnob", "frequency", 1.0f, 30.0f, 0.01f, 1.0f, 5.0f },
        { "modDepthKnob", "mod-depth", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f },
        { "saturationKnob", "saturation", 1.0f, 50.0f, 0.01f, 1.0f, 1.0f },
        { "dryWetKnob", "dry/wet", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f },
    };

    // JUCE's array gives null for an index out of range, and the cast keeps null as null, so a
    // missing parameter and one of another type both end in the exception, which fails the test.
    juce::AudioParameterFloat& floatParameter (juce::AudioProcessor& p, int index)
    {
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (p.getParameters()[index]);
        if (parameter == nullptr)
            throw std::runtime_error ("parameter is not a float parameter");
        return *parameter;
    }

    // Notes each id in the order the callbacks arrive, repeats included, then passes the call on
    // so the processor still reacts as usual. Calls made while the base class is being constructed
    // do not reach this override.
    class RecordingProcessor : public AudioPluginAudioProcessor
    {
    public:
        void parameterChanged (const juce::String& id, float value) override
        {
            changedIds.add (id);
            AudioPluginAudioProcessor::parameterChanged (id, value);
        }
        juce::StringArray changedIds;
    };
}

TEST (ParameterSet, SixFloatParametersInOrderWithTheirRangesAndDefaults)
{
    AudioPluginAudioProcessor processor;
    // Stops the test here on a wrong count, before the loop indexes six parameters.
    ASSERT_EQ (processor.getParameters().size(), 6);

    for (int i = 0; i < 6; ++i)
    {
        const auto& expected = expectedParameters[i];
        auto& parameter = floatParameter (processor, i);
        SCOPED_TRACE (expected.id);
        EXPECT_EQ (parameter.getParameterID(), expected.id);
        EXPECT_EQ (parameter.getVersionHint(), 1);
        EXPECT_EQ (parameter.getName (100), expected.name);
        EXPECT_TRUE (parameter.getLabel().isEmpty());
        EXPECT_TRUE (parameter.isAutomatable());
        EXPECT_FALSE (parameter.isMetaParameter());
        EXPECT_EQ (parameter.getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (parameter.range.start, expected.minimum);
        EXPECT_EQ (parameter.range.end, expected.maximum);
        EXPECT_EQ (parameter.range.interval, expected.interval);
        EXPECT_EQ (parameter.range.skew, expected.skew);
        EXPECT_FALSE (parameter.range.symmetricSkew);
        EXPECT_EQ (parameter.get(), expected.defaultValue);
        EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (expected.id)->load(), expected.defaultValue);
    }
}

TEST (ParameterSet, BitDepthSkewGivesTheLowDepthsMostOfTheTravel)
{
    AudioPluginAudioProcessor processor;
    auto& bitDepth = floatParameter (processor, 1);
    // The range maps a position p to start + (end - start) * p^(1 / skew). With skew 0.2 the
    // middle gives 0.5^5 = 0.03125, and 4 + 12 * 0.03125 = 4.375. So half the travel covers only 4
    // to 4.375.
    EXPECT_FLOAT_EQ (bitDepth.convertFrom0to1 (0.5f), 4.375f);
    EXPECT_EQ (bitDepth.convertFrom0to1 (0.0f), 4.0f);
    EXPECT_EQ (bitDepth.convertFrom0to1 (1.0f), 16.0f);

    // 4.375 lies on a step of the 0.001 interval, so snapping leaves it as it is.
    bitDepth.setValueNotifyingHost (0.5f);
    EXPECT_FLOAT_EQ (processor.getValueTreeState().getRawParameterValue ("bitDepthKnob")->load(), 4.375f);
}

TEST (ParameterSet, ValuesBeyondTheRangeAreClamped)
{
    AudioPluginAudioProcessor processor;
    auto& detune = floatParameter (processor, 0);
    detune = 5.0f;
    EXPECT_EQ (detune.get(), 1.0f);
    detune = -7.0f;
    EXPECT_EQ (detune.get(), -1.0f);

    auto& saturation = floatParameter (processor, 4);
    saturation = 0.0f;
    EXPECT_EQ (saturation.get(), 1.0f);
}

TEST (ParameterSet, ListenerHearsExactlyTheSixParameters)
{
    RecordingProcessor processor;
    for (int i = 0; i < 6; ++i)
    {
        auto& parameter = floatParameter (processor, i);
        // The new position must differ from the current one, because an unchanged value may bring
        // no callback. Bit-depth starts at 1.0 and moves to 0.25; detune starts at exactly 0.5,
        // which is not above it, and moves to 0.75.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (parameter.get()) > 0.5f ? 0.25f : 0.75f);
    }

    juce::StringArray expected;
    for (const auto& p : expectedParameters)
        expected.add (p.id);
    // The arrays must match in length and order, so a missing, repeated or extra callback fails as
    // well as a wrong id.
    EXPECT_EQ (processor.changedIds, expected);
}
