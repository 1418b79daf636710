#include "tools/render/SampleDataStart.h"

#include <array>
#include <cstring>

namespace
{
    using Id = std::array<char, 4>;

    bool is (const Id& id, const char* name) { return std::memcmp (id.data(), name, 4) == 0; }

    std::optional<Id> readId (juce::InputStream& in)
    {
        Id id {};
        if (in.read (id.data(), 4) != 4)
            return std::nullopt;
        return id;
    }

    // Walks the chunks (an id, then its size: little-endian in RIFF, big-endian in AIFF) to the one
    // named `wanted`, leaving the stream just past its header; false when the chunks end first.
    bool seekChunk (juce::InputStream& in, const char* wanted, bool bigEndianSizes)
    {
        for (;;)
        {
            const auto id = readId (in);
            const auto size = (juce::int64) (juce::uint32) (bigEndianSizes ? in.readIntBigEndian() : in.readInt());
            if (! id || in.isExhausted())
                return false;
            if (is (*id, wanted))
                return true;
            if (! in.setPosition (in.getPosition() + size + (size & 1)))
                return false;
        }
    }

    // RIFF: the data chunk's contents are the samples.
    std::optional<juce::int64> riffDataStart (juce::InputStream& in)
    {
        if (! seekChunk (in, "data", false))
            return std::nullopt;
        return in.getPosition();
    }

    // AIFF: the SSND chunk holds an offset and a block size, then the samples.
    std::optional<juce::int64> aiffDataStart (juce::InputStream& in)
    {
        if (! seekChunk (in, "SSND", true))
            return std::nullopt;
        const auto offset = (juce::int64) (juce::uint32) in.readIntBigEndian();
        in.readIntBigEndian(); // block size
        return in.getPosition() + offset;
    }
}

std::optional<juce::int64> sampleDataStart (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;

    const auto container = readId (in);
    in.readInt(); // the container's size
    const auto form = readId (in);
    if (! container || ! form)
        return std::nullopt;

    if ((is (*container, "RIFF") || is (*container, "RF64") || is (*container, "BW64")) && is (*form, "WAVE"))
        return riffDataStart (in);

    if (is (*container, "FORM") && (is (*form, "AIFF") || is (*form, "AIFC")))
        return aiffDataStart (in);

    return std::nullopt;
}
