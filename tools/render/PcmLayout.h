#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <stdexcept>

// Thrown when an input file cannot be read exactly; what() is the reason, without the file's name.
struct UnreadableAudio : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Where and how the samples of an uncompressed WAV (RIFF, RF64, BW64) or AIFF/AIFC file lie: found
// by walking the file's chunks, and checked against the file's length before anything is read. A
// stream that cannot seek (getTotalLength() is -1) is walked front to back up to its samples, and
// left there for the PcmReader; what it promises is checked as it is read.
struct PcmLayout
{
    enum class Encoding
    {
        signedInteger, // two's complement, left-justified in its container
        unsignedInteger, // offset binary, 8-bit WAV only
        floatingPoint // IEEE 754, 4 or 8 bytes
    };

    int channels = 0;
    double sampleRate = 0.0;
    juce::int64 frames = 0; // exactly these; when the length is unknown, at most these
    bool lengthKnown = true; // false: a stream whose header holds a placeholder, read to its end
    juce::int64 dataStart = 0; // byte offset of the first frame
    int bytesPerSample = 0; // the container's width
    Encoding encoding = Encoding::signedInteger;
    bool bigEndian = false;

    int bytesPerFrame() const { return channels * bytesPerSample; }
};

// The layout of a WAV or AIFF file; nothing when the stream holds neither. Throws UnreadableAudio
// when it is one of them but does not hold exactly the frames its header describes, in a sample
// format that can be decoded exactly: missing, cut short, duplicated or impossible sample data,
// frames of a size its samples contradict, compressed or unknown encodings, channel counts other
// than 1 or 2. A WAV whose data size is a placeholder a writer left (see readWav) holds every
// whole frame up to the end of the input.
std::optional<PcmLayout> readPcmLayout (juce::InputStream& in);
