#include "tools/render/PcmReader.h"

#include <cstring>
#include <string>

PcmReader::PcmReader (std::unique_ptr<juce::InputStream> s, const PcmLayout& l)
    : stream (std::move (s)), layout (l), framesLeft (l.frames)
{
    // A stream stands at or before its samples; with none to read it may have walked past them.
    if (framesLeft > 0 && ! stream->setPosition (layout.dataStart))
        throw UnreadableAudio ("cannot be read");
}

int PcmReader::read (float* const* channels, int frames)
{
    auto count = (int) juce::jmin<juce::int64> (frames, framesLeft);
    if (count <= 0)
        return 0;

    const auto frameBytes = (size_t) layout.bytesPerFrame();
    const auto total = frameBytes * (size_t) count;
    if (bytes.size() < total)
        bytes.resize (total);
    // A file's header was checked against its length, and a shorter read means it changed since;
    // a stream's is checked here. Whole frames only from a stream whose length was never written.
    const auto got = juce::jmax (0, stream->read (bytes.data(), (int) total));
    if (got != (int) total)
    {
        const auto present = layout.frames - framesLeft + got / (int) frameBytes;
        if (layout.lengthKnown)
            throw UnreadableAudio ("is cut short: its header promises " + std::to_string (layout.frames) + " frames, but only " + std::to_string (present) + " are present");
        count = got / (int) frameBytes;
        framesLeft = count;
    }

    const auto sampleBytes = (size_t) layout.bytesPerSample;
    for (int n = 0; n < count; ++n)
        for (int c = 0; c < layout.channels; ++c)
            channels[c][n] = decode (bytes.data() + (size_t) n * frameBytes + (size_t) c * sampleBytes);

    framesLeft -= count;
    return count;
}

float PcmReader::decode (const juce::uint8* sample) const
{
    const auto width = layout.bytesPerSample;

    // The sample's bytes, most significant first, left-justified in 64 bits.
    juce::uint64 bits = 0;
    for (int i = 0; i < width; ++i)
    {
        const auto byte = layout.bigEndian ? sample[i] : sample[width - 1 - i];
        bits |= (juce::uint64) byte << (56 - 8 * i);
    }

    switch (layout.encoding)
    {
        case PcmLayout::Encoding::floatingPoint:
            if (width == 8)
            {
                double value;
                std::memcpy (&value, &bits, sizeof (value));
                return (float) value;
            }
            else
            {
                const auto word = (juce::uint32) (bits >> 32);
                float value;
                std::memcpy (&value, &word, sizeof (value));
                return value;
            }

        case PcmLayout::Encoding::unsignedInteger:
            bits ^= 0x8000000000000000ull; // offset binary to two's complement
            [[fallthrough]];
        case PcmLayout::Encoding::signedInteger:
        default:
            return (float) (juce::int32) (juce::uint32) (bits >> 32) * (1.0f / 2147483648.0f);
    }
}
