#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// A source of audio frames read a block at a time, so that nothing the size of the whole input is
// ever held in memory. Reading throws UnreadableAudio (see PcmLayout.h) when the input turns out
// not to hold what it promised.
class AudioInput
{
public:
    virtual ~AudioInput() = default;

    virtual int numChannels() const = 0;
    virtual double sampleRate() const = 0;

    // The number of frames the input holds, when it says so before it is read; empty for a stream
    // whose header left its length unwritten (a placeholder, or FLAC's 0), which is read to its
    // end. A progress display without it counts what read() returns.
    virtual std::optional<juce::int64> lengthInFrames() const = 0;

    // Fills `frames` frames of each channel, fewer only at the end of the input; returns how many
    // were read, 0 once the input is exhausted.
    virtual int read (float* const* channels, int frames) = 0;
};
