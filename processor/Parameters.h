#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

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
    const char* option; // the command-line tools' option, after "--", for a value in its own units
};

// In the order the host lists them. Everything else that has one entry per parameter (the
// processor's handle slots, the editor's sliders, the tools' options) follows this table.
inline constexpr std::array<ParameterInfo, 6> parameterInfos { {
    { ParameterIds::detune, "detune", -1.0f, 1.0f, 0.01f, 1.0f, 0.0f, "detune" },
    { ParameterIds::bitDepth, "bit-depth", 4.0f, 16.0f, 0.001f, 0.2f, 16.0f, "bit-depth" },
    { ParameterIds::modFreq, "frequency", 1.0f, 30.0f, 0.01f, 1.0f, 5.0f, "frequency" },
    { ParameterIds::modDepth, "mod-depth", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, "mod-depth" },
    { ParameterIds::saturation, "saturation", 1.0f, 50.0f, 0.01f, 1.0f, 1.0f, "saturation" },
    { ParameterIds::dryWet, "dry/wet", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, "dry-wet" },
} };

inline constexpr size_t parameterCount = parameterInfos.size();

// Whether a list with one entry per parameter, each naming its parameter's ID as `id`, follows the
// table: for static_asserts beside such lists.
template <typename Entry, size_t size>
constexpr bool followsParameterTable (const std::array<Entry, size>& entries)
{
    if (size != parameterCount)
        return false;

    for (size_t i = 0; i < size; ++i)
    {
        const char* a = entries[i].id;
        const char* b = parameterInfos[i].id;
        for (; *a != 0 && *a == *b; ++a, ++b)
        {}
        if (*a != *b)
            return false;
    }
    return true;
}

// The table index of the parameter an ID names, compared without regard to case.
std::optional<size_t> parameterIndexFor (const juce::String& id);

inline constexpr int parameterVersionHint = 1;

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
