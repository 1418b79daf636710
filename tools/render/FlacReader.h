#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Decodes a whole FLAC file with the system's libFLAC (the JUCE sources used here carry no FLAC
// decoder). Throws std::runtime_error with a message for the user when the file cannot be decoded.
struct DecodedFlac
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

DecodedFlac decodeFlacFile (const juce::File& file);

// True when the file starts with FLAC's "fLaC" marker.
bool looksLikeFlac (const juce::File& file);
