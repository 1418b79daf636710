#include "tools/render/WavFileWriter.h"

#include <cstring>
#include <limits>

namespace
{
    // JUCE's writer turns a float into a full-scale 32-bit integer this way, then keeps its top bits.
    juce::int32 toInt32 (float sample)
    {
        const double value = sample;
        if (value <= -1.0)
            return std::numeric_limits<juce::int32>::min();
        if (value >= 1.0)
            return std::numeric_limits<juce::int32>::max();
        return juce::roundToInt (std::numeric_limits<juce::int32>::max() * value);
    }

    juce::uint32 bitsOf (float sample)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &sample, sizeof (bits));
        return bits;
    }

    void putLittleEndian (char* dest, juce::uint64 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            dest[i] = (char) (juce::uint8) (value >> (8 * i));
    }

    struct HeaderBuilder
    {
        juce::MemoryOutputStream out;

        void id (const char* name) { out.write (name, 4); }
        void u16 (juce::uint32 v) { out.writeShort ((short) (juce::uint16) v); }
        void u32 (juce::uint64 v) { out.writeInt ((int) (juce::uint32) v); }
        void u64 (juce::uint64 v) { out.writeInt64 ((juce::int64) v); }
        void zeros (int n) { out.writeRepeatedByte (0, (size_t) n); }
    };
}

WavFileWriter::WavFileWriter (std::unique_ptr<OutputFile> out, double rate, int channelCount, int bits)
    : output (std::move (out)), sampleRate (rate), channels (channelCount), bitsPerSample (bits)
{
    jassert (bits == 16 || bits == 24 || bits == 32);
    // A header with no frames yet, the same size as the final one; or, where it can never be
    // rewritten, the one that says the length is not known.
    const auto first = header (output->canSeek() ? Lengths::none : Lengths::unknown);
    output->write (first.getData(), first.getSize());
}

WavFileWriter::WavFileWriter (const juce::File& destination, double rate, int channelCount, int bits)
    : WavFileWriter (std::make_unique<OutputFile> (OutputFile::plan (destination.getFullPathName(), destination.getFileName())), rate, channelCount, bits)
{
}

void WavFileWriter::write (const juce::AudioBuffer<float>& block, int count)
{
    const auto width = bitsPerSample / 8;
    const auto total = (size_t) (count * channels * width);
    if (bytes.size() < total)
        bytes.resize (total);

    auto* dest = bytes.data();
    for (int n = 0; n < count; ++n)
        for (int c = 0; c < channels; ++c, dest += width)
        {
            const auto sample = block.getSample (c, n);
            if (bitsPerSample == 32)
                putLittleEndian (dest, bitsOf (sample), 4);
            else
                putLittleEndian (dest, (juce::uint32) (toInt32 (sample) >> (32 - bitsPerSample)), width);
        }

    output->write (bytes.data(), total);
    frames += (juce::uint64) count;
}

juce::MemoryBlock WavFileWriter::header (Lengths lengths) const
{
    const bool isFloat = bitsPerSample == 32;
    const auto blockAlign = (juce::uint64) (channels * bitsPerSample / 8);
    const auto count = lengths == Lengths::final ? frames : 0;
    const auto dataBytes = count * blockAlign;
    const auto pad = dataBytes & 1;

    // RIFF/WAVE, room for ds64, fmt (with cbSize for float), fact for float, then data's header.
    const juce::uint64 headerBytes = 12 + (isFloat ? 36 + 26 + 12 : 60 + 24) + 8;
    const auto riffBytes = headerBytes - 8 + dataBytes + pad;
    const bool rf64 = riffBytes > largestRiffData;
    const juce::uint64 unknown = 0xffffffff;
    const bool streaming = lengths == Lengths::unknown;

    HeaderBuilder h;
    h.id (rf64 ? "RF64" : "RIFF");
    h.u32 (rf64 || streaming ? unknown : riffBytes);
    h.id ("WAVE");
    if (rf64)
    {
        h.id ("ds64");
        h.u32 (28);
        h.u64 (riffBytes);
        h.u64 (dataBytes);
        h.u64 (count);
        h.u32 (0); // no table
        if (! isFloat)
        {
            h.id ("JUNK");
            h.u32 (16);
            h.zeros (16);
        }
    }
    else
    {
        // The padding JUCE's writer puts here, kept so integer output stays byte for byte the same.
        h.id ("JUNK");
        h.u32 (isFloat ? 28 : 52);
        h.zeros (isFloat ? 28 : 52);
    }

    h.id ("fmt ");
    h.u32 (isFloat ? 18 : 16);
    h.u16 (isFloat ? 3 : 1); // IEEE float or integer PCM
    h.u16 ((juce::uint32) channels);
    h.u32 ((juce::uint32) (int) sampleRate);
    h.u32 ((juce::uint32) (int) ((double) blockAlign * sampleRate));
    h.u16 ((juce::uint32) blockAlign);
    h.u16 ((juce::uint32) bitsPerSample);
    if (isFloat)
    {
        h.u16 (0); // cbSize: a non-PCM format's fmt chunk always carries it
        h.id ("fact");
        h.u32 (4);
        h.u32 (rf64 || streaming ? unknown : count);
    }

    h.id ("data");
    h.u32 (rf64 || streaming ? unknown : dataBytes);
    jassert (h.out.getDataSize() == headerBytes);
    return h.out.getMemoryBlock();
}

void WavFileWriter::commit()
{
    if (output->canSeek())
    {
        const auto dataBytes = frames * (juce::uint64) (channels * bitsPerSample / 8);
        if ((dataBytes & 1) != 0)
            output->write ("", 1); // the pad byte that keeps chunks at even offsets
        const auto finalHeader = header (Lengths::final);
        output->writeAt (0, finalHeader.getData(), finalHeader.getSize());
    }
    output->commit();
}
