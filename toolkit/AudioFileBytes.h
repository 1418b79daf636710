#pragma once

// Audio files built byte by byte, for the cases no writer would make: headers that lie, chunks in
// the wrong number or place, sample formats that are rare or unreadable.

#include <cstdint>
#include <string>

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

    // A WAV file around the chunks given; `container` is RIFF, RF64 or BW64.
    inline std::string wav (const std::string& chunks, const char* container = "RIFF")
    {
        return std::string (container, 4) + le32 (4 + chunks.size()) + "WAVE" + chunks;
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
}
