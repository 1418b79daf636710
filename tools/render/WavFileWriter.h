#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

// Writes a WAV file a block at a time: 16- or 24-bit integer PCM, or 32-bit float. The file is
// written beside its destination under a hidden temporary name, and takes the destination's name
// only in commit(), once every byte is known to be on disk: any failure, at any point, throws
// std::runtime_error and leaves the destination as it was.
//
// The layout is RIFF/WAVE with a JUNK chunk reserving room for a ds64 chunk; past 4 GiB the header
// becomes RF64 in place. Integer samples are converted exactly as JUCE's WAV writer converts them.
class WavFileWriter
{
public:
    WavFileWriter (const juce::File& destination, double sampleRate, int channels, int bitsPerSample);
    ~WavFileWriter();

    void write (const juce::AudioBuffer<float>& block, int frames);

    // Writes the final header, syncs, checks and renames into place.
    void commit();

    // The largest data chunk written with 32-bit sizes; larger data makes the file RF64. Lowered
    // only by tests, to reach that form without writing gigabytes.
    juce::uint64 largestRiffData = 0xffffffffull - 256;

private:
    juce::MemoryBlock header (bool final) const;
    void fail (const juce::String& what) const;

    juce::File destination;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
    double sampleRate;
    int channels, bitsPerSample;
    juce::uint64 frames = 0;
    std::vector<char> bytes;
};
