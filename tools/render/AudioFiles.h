#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Reading and writing the audio files zintra-render works on. Failures throw std::runtime_error
// with a message for the user.
struct AudioFileContents
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

// WAV, AIFF or FLAC, mono or stereo.
AudioFileContents readAudioFile (const juce::File& file);

// Writes a WAV file (32-bit float, or 16/24-bit integer PCM) through a temporary file in the same
// folder, renamed into place only when complete: a failed write leaves no half-written output.
void writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample);
