#include "tools/render/WavFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <unistd.h>
#endif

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

    // Makes a rename survive a crash: the folder's entry is on disk once this returns.
    void syncFolder (const juce::File& folder)
    {
#if ! JUCE_WINDOWS
        const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY);
        if (fd >= 0)
        {
            ::fsync (fd);
            ::close (fd);
        }
#else
        juce::ignoreUnused (folder);
#endif
    }
}

WavFileWriter::WavFileWriter (const juce::File& dest, double rate, int channelCount, int bits)
    : destination (dest), sampleRate (rate), channels (channelCount), bitsPerSample (bits)
{
    jassert (bits == 16 || bits == 24 || bits == 32);
    if (! destination.getParentDirectory().isDirectory())
        fail ("the folder does not exist");

    temporary = std::make_unique<juce::TemporaryFile> (destination, juce::TemporaryFile::useHiddenFile);
    stream = std::make_unique<juce::FileOutputStream> (temporary->getFile());
    if (! stream->openedOk())
        fail (stream->getStatus().getErrorMessage());

    // A header with no frames yet, the same size as the final one.
    const auto placeholder = header (false);
    if (! stream->write (placeholder.getData(), placeholder.getSize()))
        fail (stream->getStatus().getErrorMessage());
}

WavFileWriter::~WavFileWriter()
{
    stream.reset();
    temporary.reset(); // deletes the temporary file when commit() has not moved it into place
}

void WavFileWriter::fail (const juce::String& what) const
{
    throw std::runtime_error (("cannot write " + destination.getFullPathName() + ": " + (what.isNotEmpty() ? what : "the disk is full or failed")).toStdString());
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

    if (! stream->write (bytes.data(), total))
        fail (stream->getStatus().getErrorMessage());
    frames += (juce::uint64) count;
}

juce::MemoryBlock WavFileWriter::header (bool final) const
{
    const bool isFloat = bitsPerSample == 32;
    const auto blockAlign = (juce::uint64) (channels * bitsPerSample / 8);
    const auto count = final ? frames : 0;
    const auto dataBytes = count * blockAlign;
    const auto pad = dataBytes & 1;

    // RIFF/WAVE, room for ds64, fmt (with cbSize for float), fact for float, then data's header.
    const juce::uint64 headerBytes = 12 + (isFloat ? 36 + 26 + 12 : 60 + 24) + 8;
    const auto riffBytes = headerBytes - 8 + dataBytes + pad;
    const bool rf64 = riffBytes > largestRiffData;
    const juce::uint64 unknown = 0xffffffff;

    HeaderBuilder h;
    h.id (rf64 ? "RF64" : "RIFF");
    h.u32 (rf64 ? unknown : riffBytes);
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
        h.u32 (rf64 ? unknown : count);
    }

    h.id ("data");
    h.u32 (rf64 ? unknown : dataBytes);
    jassert (h.out.getDataSize() == headerBytes);
    return h.out.getMemoryBlock();
}

void WavFileWriter::commit()
{
    const auto dataBytes = frames * (juce::uint64) (channels * bitsPerSample / 8);
    if ((dataBytes & 1) != 0 && ! stream->writeByte (0))
        fail (stream->getStatus().getErrorMessage());

    const auto finalHeader = header (true);
    const auto expectedSize = (juce::int64) (finalHeader.getSize() + dataBytes + (dataBytes & 1));

    // setPosition and flush report nothing of a failed buffer flush, so what they did is checked
    // afterwards: the stream's status, the file's size and its header read back.
    if (! stream->setPosition (0) || ! stream->write (finalHeader.getData(), finalHeader.getSize()))
        fail (stream->getStatus().getErrorMessage());
    stream->flush(); // also syncs the file to disk
    const auto status = stream->getStatus();
    stream.reset();
    if (status.failed())
        fail (status.getErrorMessage());

    const auto file = temporary->getFile();
    if (file.getSize() != expectedSize)
        fail ("only " + juce::String (file.getSize()) + " of " + juce::String (expectedSize) + " bytes reached the disk");
    {
        juce::FileInputStream check (file);
        juce::MemoryBlock onDisk;
        if (! check.openedOk() || check.readIntoMemoryBlock (onDisk, (size_t) finalHeader.getSize()) != finalHeader.getSize() || onDisk != finalHeader)
            fail ("the header did not reach the disk intact");
    }

#if JUCE_WINDOWS
    if (! temporary->overwriteTargetFileWithTemporary())
        fail ("the finished file could not be moved into place");
#else
    // rename() replaces the destination in one step: readers see the old file or the new one.
    if (std::rename (file.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
        fail ("the finished file could not be moved into place (" + juce::String (std::strerror (errno)) + ")");
#endif
    syncFolder (destination.getParentDirectory());
}
