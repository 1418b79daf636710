#include "tools/render/PcmLayout.h"

#include <array>
#include <cstring>
#include <limits>

namespace
{
    using Id = std::array<char, 4>;
    using Encoding = PcmLayout::Encoding;

    bool is (const Id& id, const char* name) { return std::memcmp (id.data(), name, 4) == 0; }

    [[noreturn]] void refuse (const juce::String& reason) { throw UnreadableAudio (reason.toStdString()); }

    juce::String quoted (const Id& id) { return "'" + juce::String (id.data(), 4) + "'"; }

    // Reads exactly `size` bytes, or refuses: a header that ends early is a file cut short.
    void readExactly (juce::InputStream& in, void* dest, int size)
    {
        if (in.read (dest, size) != size)
            refuse ("is cut short inside its header");
    }

    template <size_t n>
    std::array<juce::uint8, n> readBytes (juce::InputStream& in)
    {
        std::array<juce::uint8, n> bytes {};
        readExactly (in, bytes.data(), (int) n);
        return bytes;
    }

    juce::uint16 le16 (const juce::uint8* p) { return (juce::uint16) (p[0] | (p[1] << 8)); }
    juce::uint32 le32 (const juce::uint8* p) { return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24); }
    juce::uint64 le64 (const juce::uint8* p) { return (juce::uint64) le32 (p) | ((juce::uint64) le32 (p + 4) << 32); }
    juce::uint16 be16 (const juce::uint8* p) { return (juce::uint16) ((p[0] << 8) | p[1]); }
    juce::uint32 be32 (const juce::uint8* p) { return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3]; }

    struct ChunkHeader
    {
        Id id;
        juce::uint32 size;
        juce::int64 contentStart;
    };

    // A stream that cannot seek reports no length, and is read front to back.
    bool canSeek (juce::InputStream& in) { return in.getTotalLength() >= 0; }

    // Every chunk header that lies wholly inside the stream, in order. `visit` returns how many
    // bytes of contents to step over, or nothing to end the walk there: the samples run from there
    // to the end, or a stream has reached them and must stay. A chunk whose contents run past the
    // end ends the walk: it can only be the last one, and its own check finds it short.
    template <typename Visit>
    void walkChunks (juce::InputStream& in, juce::int64 position, bool bigEndianSizes, Visit&& visit)
    {
        const auto length = in.getTotalLength();
        while (length < 0 || position + 8 <= length)
        {
            std::array<juce::uint8, 8> bytes {};
            if (length < 0)
            {
                // A stream ends the walk where it ends, inside a chunk's contents or header.
                if (! in.setPosition (position) || in.read (bytes.data(), 8) != 8)
                    return;
            }
            else
            {
                if (! in.setPosition (position))
                    refuse ("cannot be read");
                readExactly (in, bytes.data(), 8);
            }
            ChunkHeader chunk { {}, bigEndianSizes ? be32 (bytes.data() + 4) : le32 (bytes.data() + 4), position + 8 };
            std::memcpy (chunk.id.data(), bytes.data(), 4);
            const auto contentSize = visit (chunk);
            if (! contentSize)
                return;
            position = chunk.contentStart + (juce::int64) *contentSize + (juce::int64) (*contentSize & 1);
        }
    }

    void checkChannels (int channels)
    {
        if (channels != 1 && channels != 2)
            refuse ("has " + juce::String (channels) + " channels; only mono and stereo files are supported");
    }

    // The frames the header promises must all be in the file; the message names both counts.
    void checkHeld (const PcmLayout& layout, juce::int64 bytesAvailable)
    {
        const auto frameBytes = layout.bytesPerFrame();
        const auto present = juce::jmax<juce::int64> (0, bytesAvailable) / frameBytes;
        if (present < layout.frames)
            refuse ("is cut short: its header promises " + juce::String (layout.frames) + " frames, but only " + juce::String (present) + " are present");
    }

    //==============================================================================
    // RIFF WAVE, and RF64/BW64 with their 64-bit sizes in a ds64 chunk.
    struct WavFormat
    {
        int formatTag = 0;
        int channels = 0;
        juce::uint32 sampleRate = 0;
        int blockAlign = 0;
        int bitsPerSample = 0;
        int validBits = 0;
    };

    WavFormat readWavFormat (juce::InputStream& in, juce::uint32 size)
    {
        if (size < 16)
            refuse ("has a format chunk of " + juce::String (size) + " bytes, too short to describe its samples");
        const auto f = readBytes<16> (in);
        WavFormat format { le16 (f.data()), le16 (f.data() + 2), le32 (f.data() + 4), le16 (f.data() + 12), le16 (f.data() + 14), 0 };
        format.validBits = format.bitsPerSample;

        constexpr int extensible = 0xfffe;
        if (format.formatTag == extensible)
        {
            if (size < 40)
                refuse ("has an extensible format chunk of " + juce::String (size) + " bytes, too short to name its sample format");
            const auto x = readBytes<24> (in);
            // The sub-format's GUID is the format tag followed by the standard suffix.
            static constexpr juce::uint8 suffix[14] { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
            if (std::memcmp (x.data() + 10, suffix, sizeof (suffix)) != 0)
                refuse ("uses a sample format that cannot be read exactly (an unknown extensible sub-format)");
            format.validBits = le16 (x.data() + 2);
            format.formatTag = le16 (x.data() + 8);
            if (format.validBits == 0)
                format.validBits = format.bitsPerSample;
        }
        return format;
    }

    PcmLayout wavLayout (const WavFormat& format)
    {
        constexpr int pcm = 1, ieeeFloat = 3;
        checkChannels (format.channels);
        if (format.sampleRate == 0 || format.sampleRate > (juce::uint32) std::numeric_limits<int>::max())
            refuse ("has an unusable sample rate of " + juce::String ((juce::int64) format.sampleRate) + " Hz");

        PcmLayout layout;
        layout.channels = format.channels;
        layout.sampleRate = (double) format.sampleRate;

        // Each sample's container: the whole bytes around an integer sample, where one narrower
        // than its bytes lies left-justified, so reading the whole container gives its exact value;
        // or 4 or 8 bytes of float.
        const auto bits = format.bitsPerSample;
        if (format.formatTag == pcm && bits >= 1 && bits <= 32 && format.validBits >= 1 && format.validBits <= bits)
        {
            layout.bytesPerSample = (bits + 7) / 8;
            layout.encoding = layout.bytesPerSample == 1 ? Encoding::unsignedInteger : Encoding::signedInteger;
        }
        else if (format.formatTag == ieeeFloat && (bits == 32 || bits == 64) && format.validBits == bits)
        {
            layout.bytesPerSample = bits / 8;
            layout.encoding = Encoding::floatingPoint;
        }
        else
        {
            refuse ("uses a sample format that cannot be read exactly (format tag " + juce::String (format.formatTag) + ", " + juce::String (bits) + " bits in frames of " + juce::String (format.blockAlign) + " bytes)");
        }

        // The frame size must be what the samples need: a header that says otherwise contradicts
        // itself, and no reading of it is sure to be the one its writer meant.
        if (format.blockAlign != layout.bytesPerFrame())
        {
            const auto mono = layout.channels == 1;
            refuse ("has frames of " + juce::String (format.blockAlign) + " bytes, but " + juce::String (layout.channels) + (mono ? " channel" : " channels") + " of " + juce::String (bits) + "-bit samples " + (mono ? "needs " : "need ") + juce::String (layout.bytesPerFrame()));
        }
        return layout;
    }

    // RF64 and BW64 hold their RIFF and data sizes here when the 32-bit ones are 0xffffffff.
    struct Ds64
    {
        juce::uint64 riffSize, dataSize;
    };

    // The sizes writers leave when they cannot go back to fill in the real ones: 0xffffffff (64-bit
    // in ds64: all ones), and sox's, the largest whole number of frames in 0x7ffff000 bytes.
    constexpr juce::uint32 unwritten32 = 0xffffffffu;
    constexpr juce::uint64 unwritten64 = ~(juce::uint64) 0;
    constexpr juce::uint64 soxUnwritten = 0x7ffff000u;

    // A data size that is a placeholder means the samples run to the end of the input: 0xffffffff
    // in RIFF; in RF64/BW64, 0xffffffff without a ds64 chunk before it, or with all ones in the
    // ds64's data size; 0 when the RIFF size (in RF64/BW64, the ds64's if the 32-bit one is
    // 0xffffffff) does not reach past the data chunk's header either, as a recorder that stopped
    // before finishing its header leaves it, and as ffmpeg writes RF64 to a pipe. sox's size is a
    // placeholder only when fewer bytes follow it, never a promise the input is too short for.
    PcmLayout readWav (juce::InputStream& in, juce::uint32 riffSize, bool sixtyFourBit)
    {
        const auto seekable = canSeek (in);
        std::optional<WavFormat> format;
        std::optional<Ds64> ds64;
        std::optional<juce::int64> dataStart;
        juce::uint64 dataSize = 0;
        bool toTheEnd = false;

        walkChunks (in, 12, false, [&] (const ChunkHeader& chunk) -> std::optional<juce::uint64> {
            if (is (chunk.id, "ds64") && sixtyFourBit && ! ds64 && ! dataStart)
            {
                if (chunk.size < 24)
                    refuse ("has a ds64 chunk of " + juce::String (chunk.size) + " bytes, too short for its sizes");
                const auto sizes = readBytes<24> (in);
                ds64 = Ds64 { le64 (sizes.data()), le64 (sizes.data() + 8) };
            }
            else if (is (chunk.id, "fmt "))
            {
                if (format)
                    refuse ("has two format chunks");
                format = readWavFormat (in, chunk.size);
            }
            else if (is (chunk.id, "data"))
            {
                if (dataStart)
                    refuse ("has two data chunks");
                dataStart = chunk.contentStart;
                dataSize = chunk.size;
                auto containerSize = (juce::uint64) riffSize;
                if (chunk.size == unwritten32)
                {
                    if (! sixtyFourBit || ! ds64)
                        toTheEnd = true;
                    else
                    {
                        dataSize = ds64->dataSize;
                        toTheEnd = dataSize == unwritten64;
                        if (riffSize == unwritten32)
                            containerSize = ds64->riffSize;
                    }
                }
                toTheEnd = toTheEnd || (dataSize == 0 && containerSize + 8 <= (juce::uint64) chunk.contentStart);
                if (! toTheEnd && dataSize > (juce::uint64) std::numeric_limits<juce::int64>::max() / 2)
                    refuse ("has a data chunk of an impossible size (" + juce::String ((juce::int64) dataSize) + " bytes)");
                if (toTheEnd || ! seekable)
                    return std::nullopt;
                return dataSize;
            }
            return chunk.size;
        });

        if (! format)
            refuse (dataStart && ! seekable ? "has no format chunk before its sample data, where a stream must have it" : "has no format chunk");
        auto layout = wavLayout (*format);
        if (! dataStart)
            refuse ("has no sample data");
        layout.dataStart = *dataStart;

        const auto frameBytes = (juce::uint64) layout.bytesPerFrame();
        const auto soxPlaceholder = ! toTheEnd && dataSize == soxUnwritten / frameBytes * frameBytes;
        if (! seekable)
        {
            // Checked as it is read: a stream that ends early is cut short, unless its length was
            // never written.
            layout.lengthKnown = ! toTheEnd && ! soxPlaceholder;
            layout.frames = toTheEnd ? std::numeric_limits<juce::int64>::max() : (juce::int64) (dataSize / frameBytes);
            return layout;
        }
        const auto available = in.getTotalLength() - layout.dataStart;
        if (toTheEnd || (soxPlaceholder && (juce::uint64) available < dataSize))
        {
            layout.frames = available / (juce::int64) frameBytes;
            return layout;
        }
        layout.frames = (juce::int64) (dataSize / frameBytes);
        checkHeld (layout, available);
        return layout;
    }

    //==============================================================================
    // AIFF and AIFC: frame count and format in COMM, the samples in SSND.

    // The sample rate is an 80-bit extended float; like JUCE's reader, take its whole part.
    double aiffSampleRate (const juce::uint8* bytes)
    {
        const auto signAndExponent = be16 (bytes);
        const auto mantissa = ((juce::uint64) be32 (bytes + 2) << 32) | be32 (bytes + 6);
        const int exponent = (int) signAndExponent - 16383;
        if ((signAndExponent & 0x8000) != 0 || exponent < 0 || exponent > 30 || (mantissa >> 63) == 0)
            return 0.0;
        return (double) (mantissa >> (63 - exponent));
    }

    PcmLayout aiffLayout (juce::InputStream& in, const ChunkHeader& comm, bool aifc)
    {
        if (comm.size < 18)
            refuse ("has a COMM chunk of " + juce::String (comm.size) + " bytes, too short to describe its samples");
        const auto c = readBytes<18> (in);
        PcmLayout layout;
        layout.channels = (juce::int16) be16 (c.data());
        checkChannels (layout.channels);
        layout.frames = (juce::int64) be32 (c.data() + 2);
        const int sampleSize = (juce::int16) be16 (c.data() + 6);
        layout.sampleRate = aiffSampleRate (c.data() + 8);
        if (layout.sampleRate < 1.0)
            refuse ("has an unusable sample rate");

        Id compression { 'N', 'O', 'N', 'E' };
        if (aifc && comm.size >= 22)
            readExactly (in, compression.data(), 4);

        layout.bigEndian = true;
        layout.encoding = Encoding::signedInteger;
        if (is (compression, "sowt"))
            layout.bigEndian = false;
        else if (is (compression, "fl32") || is (compression, "FL32") || is (compression, "fl64") || is (compression, "FL64"))
            layout.encoding = Encoding::floatingPoint;
        else if (! is (compression, "NONE") && ! is (compression, "twos"))
            refuse ("uses a sample format that cannot be read exactly (AIFC compression " + quoted (compression) + ")");

        if (layout.encoding == Encoding::floatingPoint)
        {
            const auto wide = compression[2] == '6';
            layout.bytesPerSample = wide ? 8 : 4;
            if (sampleSize != layout.bytesPerSample * 8)
                refuse ("has " + juce::String (sampleSize) + "-bit samples in a " + quoted (compression) + " file");
        }
        else
        {
            // Points narrower than their bytes are left-justified, so the whole bytes read exactly.
            if (sampleSize < 1 || sampleSize > 32)
                refuse ("has a sample size of " + juce::String (sampleSize) + " bits");
            layout.bytesPerSample = (sampleSize + 7) / 8;
        }
        return layout;
    }

    PcmLayout readAiff (juce::InputStream& in, bool aifc)
    {
        const auto seekable = canSeek (in);
        std::optional<PcmLayout> layout;
        std::optional<juce::int64> dataStart;
        juce::int64 dataBytes = 0;

        walkChunks (in, 12, true, [&] (const ChunkHeader& chunk) -> std::optional<juce::uint64> {
            if (is (chunk.id, "COMM"))
            {
                if (layout)
                    refuse ("has two COMM chunks");
                layout = aiffLayout (in, chunk, aifc);
            }
            else if (is (chunk.id, "SSND"))
            {
                if (dataStart)
                    refuse ("has two SSND chunks");
                if (chunk.size < 8)
                    refuse ("has an SSND chunk of " + juce::String (chunk.size) + " bytes, too short for its header");
                const auto offset = be32 (readBytes<8> (in).data());
                if (offset > chunk.size - 8)
                    refuse ("has an SSND offset past the end of its chunk");
                dataStart = chunk.contentStart + 8 + offset;
                dataBytes = (juce::int64) chunk.size - 8 - offset;
                if (! seekable)
                    return std::nullopt;
            }
            return chunk.size;
        });

        if (! layout)
            refuse (dataStart && ! seekable ? "has no COMM chunk before its sample data, where a stream must have it" : "has no COMM chunk");
        if (layout->frames == 0)
        {
            layout->dataStart = dataStart.value_or (0);
            return *layout;
        }
        if (! dataStart)
            refuse ("has no sample data");
        layout->dataStart = *dataStart;
        // The chunk must hold every frame COMM promises, and the file the whole chunk's share; a
        // stream's share is checked as it is read.
        const auto held = seekable ? juce::jmin (dataBytes, in.getTotalLength() - layout->dataStart) : dataBytes;
        checkHeld (*layout, held);
        return *layout;
    }
}

std::optional<PcmLayout> readPcmLayout (juce::InputStream& in)
{
    if (! in.setPosition (0))
        return std::nullopt;
    std::array<juce::uint8, 12> header {};
    if (in.read (header.data(), 12) != 12)
        return std::nullopt;

    Id container, form;
    std::memcpy (container.data(), header.data(), 4);
    std::memcpy (form.data(), header.data() + 8, 4);

    if (is (form, "WAVE") && (is (container, "RIFF") || is (container, "RF64") || is (container, "BW64")))
        return readWav (in, le32 (header.data() + 4), ! is (container, "RIFF"));
    if (is (container, "FORM") && (is (form, "AIFF") || is (form, "AIFC")))
        return readAiff (in, is (form, "AIFC"));
    return std::nullopt;
}
