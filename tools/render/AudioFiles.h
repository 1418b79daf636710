#pragma once

#include "tools/render/AudioInput.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>
#include <memory>

// Opening the audio files zintra-render works on: WAV (RIFF, RF64, BW64), AIFF/AIFC or FLAC, mono
// or stereo. Failures throw std::runtime_error with one line for the user that names the file and
// the reason; so does reading, when a file turns out to hold less than it promised.
std::unique_ptr<AudioInput> openAudioFile (const juce::File& file);

// The same for a stream; `name` stands for it in messages.
std::unique_ptr<AudioInput> openAudioStream (std::unique_ptr<juce::InputStream> stream, const juce::String& name);

// Reads a whole input, at most `maxFrames` frames of it. The buffer grows as frames arrive, never
// ahead of them.
struct AudioFileContents
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

AudioFileContents readAll (AudioInput& input, const juce::String& name, juce::int64 maxFrames = std::numeric_limits<int>::max());

// openAudioFile, then readAll.
AudioFileContents readAudioFile (const juce::File& file);
