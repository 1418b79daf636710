#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The plug-in's six automatable parameters: the one place their IDs, names, ranges and defaults live.
namespace ParameterIds
{
    inline constexpr const char* detune = "detuneKnob";
    inline constexpr const char* bitDepth = "bitDepthKnob";
    inline constexpr const char* modFreq = "modFreqKnob";
    inline constexpr const char* modDepth = "modDepthKnob";
    inline constexpr const char* saturation = "saturationKnob";
    inline constexpr const char* dryWet = "dryWetKnob";
}

struct ParameterInfo
{
    const char* id;
    const char* name;
    float minimum;
    float maximum;
    float interval;
    float skew;
    float defaultValue;
};

// In the order the host lists them.
inline constexpr std::array<ParameterInfo, 6> parameterInfos { {
    { ParameterIds::detune, "detune", -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { ParameterIds::bitDepth, "bit-depth", 4.0f, 16.0f, 0.001f, 0.2f, 16.0f },
    { ParameterIds::modFreq, "frequency", 1.0f, 30.0f, 0.01f, 1.0f, 5.0f },
    { ParameterIds::modDepth, "mod-depth", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f },
    { ParameterIds::saturation, "saturation", 1.0f, 50.0f, 0.01f, 1.0f, 1.0f },
    { ParameterIds::dryWet, "dry/wet", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f },
} };

inline constexpr int parameterVersionHint = 1;

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
