#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// What the user asked zintra-render to do.
struct RenderOptions
{
    bool showHelp = false;
    bool demo = false;
    juce::String inputPath;
    juce::String outputPath; // empty: next to the input (or "zintra-demo.wav")
    std::array<std::optional<float>, 6> parameters; // in the processor's parameter order, own units
    int blockSize = 512;
    int bitsPerSample = 32; // 32 means 32-bit float; 16 and 24 are integer PCM
};

struct ParsedCommandLine
{
    std::optional<RenderOptions> options; // empty when the command line is wrong
    juce::String error; // why, for the user
};

ParsedCommandLine parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();

// The command-line option that sets each parameter, in the processor's parameter order.
extern const std::array<const char*, 6> parameterOptionNames;
