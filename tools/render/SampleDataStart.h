#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Where the sample data of a WAV (RIFF, RF64, BW64) or AIFF/AIFC file starts, found by walking its
// chunks; nothing for a file of another kind or one whose chunks end before the sample data.
// A reader takes the length a file's header promises, and a file cut short past its header reads
// as silence where the data is missing: the start shows how many frames are really there.
std::optional<juce::int64> sampleDataStart (const juce::File& file);
