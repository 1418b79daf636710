#pragma once

#include "tools/render/AudioInput.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>
#include <memory>

// Opening the audio files zintra-render works on: WAV (RIFF, RF64, BW64), AIFF/AIFC or FLAC, mono
// or stereo. Failures throw std::runtime_error with one line for the user that names the file and
// the reason; so does reading, when a file turns out to hold less than it promised.
//
// Regular files are checked against their length before anything is read. Anything else (a FIFO, a
// pipe, a device) is read front to back without seeking: what it promises is checked as it is read,
// and when its header holds a placeholder for the length (see PcmLayout.h), lengthInFrames() is
// empty and the input is read to its end. Opening a FIFO waits for a writer, as any reader does.
std::unique_ptr<AudioInput> openAudioFile (const juce::File& file);

// What zintra-render is given as its input: "-" for standard input, which messages call
// standardInputName; otherwise a path, relative to the working directory, opened as openAudioFile
// opens it.
std::unique_ptr<AudioInput> openAudioInput (const juce::String& pathOrDash);
inline const char* const standardInputName = "standard input";

// The same for a stream; `name` stands for it in messages. A stream whose getTotalLength() is -1
// is read front to back, never asked to seek.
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
