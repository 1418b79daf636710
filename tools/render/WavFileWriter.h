#pragma once

#include "tools/render/OutputFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

// Writes a WAV file a block at a time: 16- or 24-bit integer PCM, or 32-bit float, to an
// OutputFile, which takes the destination's place only in commit(), once every byte is on disk:
// any failure, at any point, throws std::runtime_error and leaves the destination as it was.
//
// The layout is RIFF/WAVE with a JUNK chunk reserving room for a ds64 chunk; past 4 GiB the header
// becomes RF64 in place. Where the output cannot seek (a pipe, a device), the header is written
// once, first, with the length fields holding the placeholder 0xFFFFFFFF that streaming writers
// use for "length not written". Integer samples are converted exactly as JUCE's WAV writer
// converts them.
class WavFileWriter
{
public:
    WavFileWriter (std::unique_ptr<OutputFile> output, double sampleRate, int channels, int bitsPerSample);
    WavFileWriter (const juce::File& destination, double sampleRate, int channels, int bitsPerSample);

    void write (const juce::AudioBuffer<float>& block, int frames);

    // Writes the final header where the output can seek, then puts the file in place.
    void commit();

    // The largest data chunk written with 32-bit sizes; larger data makes the file RF64. Lowered
    // only by tests, to reach that form without writing gigabytes.
    juce::uint64 largestRiffData = 0xffffffffull - 256;

private:
    enum class Lengths
    {
        none, // no frames yet: the size of the final header, rewritten at the end
        unknown, // the streaming placeholders
        final
    };
    juce::MemoryBlock header (Lengths lengths) const;

    std::unique_ptr<OutputFile> output;
    double sampleRate;
    int channels, bitsPerSample;
    juce::uint64 frames = 0;
    std::vector<char> bytes;
};
