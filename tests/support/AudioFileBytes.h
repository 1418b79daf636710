#pragma once

// Audio files built byte by byte, for the cases no writer would make: headers that lie, chunks in
// the wrong number or place, sample formats that are rare or unreadable.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support::audio_bytes
{
    inline std::string le (std::uint64_t value, int bytes)
    {
        std::string s;
        for (int i = 0; i < bytes; ++i)
            s += (char) (std::uint8_t) (value >> (8 * i));
        return s;
    }

    inline std::string be (std::uint64_t value, int bytes)
    {
        std::string s;
        for (int i = bytes - 1; i >= 0; --i)
            s += (char) (std::uint8_t) (value >> (8 * i));
        return s;
    }

    inline std::string le16 (std::uint64_t v) { return le (v, 2); }
    inline std::string le32 (std::uint64_t v) { return le (v, 4); }
    inline std::string be16 (std::uint64_t v) { return be (v, 2); }
    inline std::string be32 (std::uint64_t v) { return be (v, 4); }

    // A RIFF chunk (little-endian size) or an AIFF one (big-endian); `size` overrides the true one.
    inline std::string chunk (const char* id, const std::string& body, std::int64_t size = -1)
    {
        const auto s = std::string (id, 4) + le32 (size < 0 ? body.size() : (std::uint64_t) size) + body;
        return body.size() % 2 != 0 ? s + '\0' : s;
    }

    inline std::string aiffChunk (const char* id, const std::string& body, std::int64_t size = -1)
    {
        const auto s = std::string (id, 4) + be32 (size < 0 ? body.size() : (std::uint64_t) size) + body;
        return body.size() % 2 != 0 ? s + '\0' : s;
    }

    // A WAV file around the chunks given; `container` is RIFF, RF64 or BW64; `size` overrides the
    // RIFF size.
    inline std::string wav (const std::string& chunks, const char* container = "RIFF", std::int64_t size = -1)
    {
        return std::string (container, 4) + le32 (size < 0 ? 4 + chunks.size() : (std::uint64_t) size) + "WAVE" + chunks;
    }

    inline std::string fmt (int tag, int channels, int rate, int bits, int blockAlign)
    {
        return chunk ("fmt ", le16 (tag) + le16 (channels) + le32 (rate) + le32 (rate * blockAlign) + le16 (blockAlign) + le16 (bits));
    }

    // WAVE_FORMAT_EXTENSIBLE with the given sub-format tag (1 PCM, 3 float).
    inline std::string fmtExtensible (int subTag, int channels, int rate, int containerBits, int validBits)
    {
        const auto blockAlign = channels * containerBits / 8;
        const std::string guidSuffix ("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);
        return chunk ("fmt ", le16 (0xfffe) + le16 (channels) + le32 (rate) + le32 (rate * blockAlign) + le16 (blockAlign) + le16 (containerBits) + le16 (22) + le16 (validBits) + le32 (channels == 2 ? 3 : 4) + le16 (subTag) + guidSuffix);
    }

    // An AIFF (or AIFC) file around the chunks given.
    inline std::string aiff (const std::string& chunks, bool aifc = false)
    {
        return std::string ("FORM") + be32 (4 + chunks.size()) + (aifc ? "AIFC" : "AIFF") + chunks;
    }

    // A whole-number sample rate as the 80-bit extended float COMM holds.
    inline std::string extended (std::uint32_t rate)
    {
        int exponent = 16383 + 31;
        std::uint64_t mantissa = (std::uint64_t) rate << 32;
        while (mantissa != 0 && (mantissa >> 63) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        return be16 (mantissa == 0 ? 0 : (std::uint64_t) exponent) + be (mantissa, 8);
    }

    // COMM; for AIFC, `compression` follows, with an empty name.
    inline std::string comm (int channels, std::uint32_t frames, int bits, std::uint32_t rate, const char* compression = nullptr)
    {
        auto body = be16 (channels) + be32 (frames) + be16 (bits) + extended (rate);
        if (compression != nullptr)
            body += std::string (compression, 4) + std::string (2, '\0');
        return aiffChunk ("COMM", body);
    }

    inline std::string ssnd (const std::string& samples) { return aiffChunk ("SSND", be32 (0) + be32 (0) + samples); }

    // FLAC's CRC-8 (polynomial 0x07) of a frame header, and CRC-16 (0x8005) of a whole frame.
    inline std::uint32_t flacCrc (const std::string& bytes, int width, std::uint32_t polynomial)
    {
        const auto mask = (1u << width) - 1, top = 1u << (width - 1);
        std::uint32_t crc = 0;
        for (const auto byte : bytes)
        {
            crc ^= (std::uint32_t) (std::uint8_t) byte << (width - 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = ((crc & top) != 0 ? (crc << 1) ^ polynomial : crc << 1) & mask;
        }
        return crc;
    }

    // A FLAC stream of 16-bit samples (interleaved), in verbatim frames of 16 (fewer, last), at most
    // 127 of them. STREAMINFO promises `promised` frames: -1 for as many as there are.
    inline std::string flac (int channels, std::uint32_t rate, const std::vector<int>& samples, std::int64_t promised = -1)
    {
        constexpr int block = 16;
        const auto frames = (int) samples.size() / channels;
        const auto total = (std::uint64_t) (promised < 0 ? frames : promised);
        // Block sizes, frame sizes (unknown), then rate, channels - 1, bits - 1 and the frame count
        // in 64 bits, and an MD5 of zeros (none computed).
        const auto packed = (std::uint64_t) rate << 44 | (std::uint64_t) (channels - 1) << 41 | (std::uint64_t) 15 << 36 | total;
        const auto streamInfo = be16 (block) + be16 (block) + be (0, 3) + be (0, 3) + be (packed, 8) + std::string (16, '\0');
        auto s = "fLaC" + std::string (1, '\x80') + be (streamInfo.size(), 3) + streamInfo;

        for (int first = 0, index = 0; first < frames; first += block, ++index)
        {
            const auto n = std::min (block, frames - first);
            // Sync with a fixed block size; the size in the byte after the frame number, the rate
            // STREAMINFO's; independent channels of 16 bits; the frame number, under 128.
            auto frame = std::string ("\xff\xf8\x60", 3) + (char) ((channels - 1) << 4 | 0x08) + (char) index + (char) (n - 1);
            frame += (char) flacCrc (frame, 8, 0x07);
            for (int c = 0; c < channels; ++c)
            {
                frame += '\x02'; // a verbatim subframe
                for (int i = 0; i < n; ++i)
                    frame += be16 ((std::uint16_t) samples[(size_t) ((first + i) * channels + c)]);
            }
            s += frame + be16 (flacCrc (frame, 16, 0x8005));
        }
        return s;
    }

    // An ID3v2.4 tag around `frames`, as taggers put in front of a file: its size in four 7-bit
    // bytes, and with `footer`, flag 0x10 and a copy of the header at the end.
    inline std::string id3 (const std::string& frames, bool footer = false)
    {
        const auto n = frames.size();
        const auto rest = std::string (1, footer ? '\x10' : '\0') + (char) (n >> 21 & 0x7f) + (char) (n >> 14 & 0x7f) + (char) (n >> 7 & 0x7f) + (char) (n & 0x7f);
        return std::string ("ID3\x04\x00", 5) + rest + frames + (footer ? std::string ("3DI\x04\x00", 5) + rest : std::string());
    }
}
