#pragma once

#include "processor/PluginProcessor.h"
#include "tools/shared/ParameterValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <stdexcept>

// Small helpers shared by the processor tests.
namespace testing_support
{
    inline juce::AudioParameterFloat& floatParameter (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* p : processor.getParameters())
            if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (p); f != nullptr && f->getParameterID() == id)
                return *f;
        throw std::runtime_error ("no parameter " + id.toStdString());
    }

    // Sets a parameter the way a host's automation does, in the parameter's own units.
    using tools::setParameter;

    // Sets all six, in the processor's parameter order (detune, bit depth, tremolo frequency and
    // depth, saturation, dry/wet), each in its own units.
    inline void setAllParameters (juce::AudioProcessor& processor, const std::array<float, 6>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            setParameter (processor, parameterInfos[i].id, values[i]);
    }

    inline float parameterValue (AudioPluginAudioProcessor& processor, const juce::String& id)
    {
        return processor.getValueTreeState().getRawParameterValue (id)->load();
    }

    inline void setLayout (juce::AudioProcessor& processor, int channels)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        if (! processor.setBusesLayout (layout))
            throw std::runtime_error ("layout refused");
    }

    // A deterministic test signal: a few partials plus a touch of noise, peaking near 0.95.
    inline void fillSignal (juce::AudioBuffer<float>& buffer, int startFrame, int seed = 1)
    {
        juce::Random random (seed + startFrame);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
            {
                const auto t = (double) (startFrame + n);
                const auto v = 0.5 * std::sin (t * 0.031 * (c + 1)) + 0.35 * std::sin (t * 0.0021 + c) + 0.1 * (random.nextDouble() - 0.5);
                buffer.setSample (c, n, (float) v);
            }
    }
}
