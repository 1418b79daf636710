#include "processor/Parameters.h"

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    // A skew of 1 with an interval of 0.01 is exactly the range the framework gives a parameter declared
    // with minimum, maximum and default only; the bit depth's low skew gives the coarse depths most of the travel.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& info : parameterInfos)
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { info.id, parameterVersionHint },
            info.name,
            juce::NormalisableRange<float> (info.minimum, info.maximum, info.interval, info.skew, false),
            info.defaultValue));
    return layout;
}

std::optional<size_t> parameterIndexFor (const juce::String& id)
{
    for (size_t i = 0; i < parameterCount; ++i)
        if (id.equalsIgnoreCase (parameterInfos[i].id))
            return i;
    return std::nullopt;
}
