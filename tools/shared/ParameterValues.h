#pragma once

#include "processor/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>
#include <stdexcept>

// Parameter values in their own units, as the tools take them and the tests set them. Header-only,
// so it serves programs built against either of the project's JUCE builds.
namespace tools
{
    // One value or none per parameter, in the parameter table's order.
    using ParameterValues = std::array<std::optional<float>, parameterCount>;

    // Sets a parameter the way a host's automation does: its value in its own units, handed over in
    // normalised form, so the framework snaps it to the parameter's interval.
    inline void setParameter (juce::AudioProcessor& processor, const juce::String& id, float value)
    {
        for (auto* p : processor.getParameters())
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p); parameter != nullptr && parameter->getParameterID() == id)
            {
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                return;
            }
        throw std::runtime_error ("no parameter " + id.toStdString());
    }

    // Sets the parameters that have a value; the others keep theirs.
    inline void setParameters (juce::AudioProcessor& processor, const ParameterValues& values)
    {
        for (size_t i = 0; i < parameterCount; ++i)
            if (values[i].has_value())
                setParameter (processor, parameterInfos[i].id, *values[i]);
    }
}
