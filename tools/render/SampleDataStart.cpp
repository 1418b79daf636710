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

    // RIFF: little-endian chunk sizes, the data chunk's contents are the samples.
    std::optional<juce::int64> riffDataStart (juce::InputStream& in)
    {
        for (;;)
        {
            const auto id = readId (in);
            const auto size = (juce::int64) (juce::uint32) in.readInt();
            if (! id || in.isExhausted())
                return std::nullopt;
            if (is (*id, "data"))
                return in.getPosition();
            if (! in.setPosition (in.getPosition() + size + (size & 1)))
                return std::nullopt;
        }
    }

    // AIFF: big-endian chunk sizes; the SSND chunk holds an offset and a block size, then the samples.
    std::optional<juce::int64> aiffDataStart (juce::InputStream& in)
    {
        for (;;)
        {
            const auto id = readId (in);
            const auto size = (juce::int64) (juce::uint32) in.readIntBigEndian();
            if (! id || in.isExhausted())
                return std::nullopt;
            if (is (*id, "SSND"))
            {
                const auto offset = (juce::int64) (juce::uint32) in.readIntBigEndian();
                in.readIntBigEndian(); // block size
                return in.getPosition() + offset;
            }
            if (! in.setPosition (in.getPosition() + size + (size & 1)))
                return std::nullopt;
        }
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
