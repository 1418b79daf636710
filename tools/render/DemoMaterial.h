#pragma once

#include "processor/Parameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// A few bars of music-like stereo material made in code: a chord progression on a soft pad, a bass
// line and a drum loop (kick, snare, hi-hat), peaking just below full scale.
juce::AudioBuffer<float> makeDemoMaterial (double sampleRate, double seconds = 8.0);

// Settings at which every stage of the effect is clearly audible on the demo material, in the
// parameter table's order.
struct DemoSetting
{
    const char* id;
    float value;
};

inline constexpr std::array<DemoSetting, parameterCount> demoSettings { {
    { ParameterIds::detune, 0.35f },
    { ParameterIds::bitDepth, 7.0f },
    { ParameterIds::modFreq, 6.0f },
    { ParameterIds::modDepth, 0.7f },
    { ParameterIds::saturation, 12.0f },
    { ParameterIds::dryWet, 0.85f },
} };
static_assert (followsParameterTable (demoSettings));
