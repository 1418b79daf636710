#pragma once

#include "tools/shared/ParameterValues.h"

#include <juce_core/juce_core.h>

#include <optional>

// What the user asked zintra-render to do.
struct RenderOptions
{
    bool showHelp = false;
    bool demo = false;
    juce::String inputPath;
    juce::String outputPath; // empty: next to the input (or "zintra-demo.wav")
    tools::ParameterValues parameters; // given on the command line, in their own units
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
