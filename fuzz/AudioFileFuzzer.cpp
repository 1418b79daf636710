// libFuzzer target for the renderer's reading path: every input is an audio file, opened the way
// zintra-render opens one (the format check, then WAV, RF64, AIFF/AIFC or FLAC) and read a block at
// a time up to a small cap, twice: as a file, which can seek, and as a pipe, which cannot and hands
// out a few bytes per read. Each reading must either be refused with std::runtime_error or read as
// mono or stereo at a usable rate, with exactly the frames it promised (up to the cap); when both
// read, they must read the same samples. Anything else aborts, and libFuzzer keeps the input.

#include "tools/render/AudioFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace
{
    constexpr int frameCap = 1 << 16;

    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "AudioFileFuzzer: %s\n", what);
        std::abort();
    }

    // The bytes as a pipe gives them: no length, no seeking, and each read only a few bytes, as
    // many as where it stands says, so that every reader must gather what it needs.
    class PipeLikeStream : public juce::InputStream
    {
    public:
        PipeLikeStream (const std::uint8_t* d, std::size_t n) : data (d), size (n) {}

        juce::int64 getTotalLength() override { return -1; }
        bool isExhausted() override { return position == size; }
        juce::int64 getPosition() override { return (juce::int64) position; }
        bool setPosition (juce::int64 newPosition) override { return newPosition == (juce::int64) position; }

        int read (void* destination, int bytes) override
        {
            const auto n = std::min ({ (std::size_t) std::max (bytes, 0), size - position, 1 + position % 61 });
            if (n > 0)
                std::memcpy (destination, data + position, n);
            position += n;
            return (int) n;
        }

    private:
        const std::uint8_t* data;
        std::size_t size, position = 0;
    };

    // The input read whole as zintra-render reads it, checked; nothing when it is refused.
    std::optional<AudioFileContents> readChecked (std::unique_ptr<juce::InputStream> stream)
    {
        try
        {
            auto input = openAudioStream (std::move (stream), "input");
            if (input->numChannels() != 1 && input->numChannels() != 2)
                fail ("accepted a channel count other than 1 or 2");
            if (! (input->sampleRate() >= 1.0) || ! std::isfinite (input->sampleRate()))
                fail ("accepted an unusable sample rate");

            auto contents = readAll (*input, "input", frameCap);
            const auto promised = input->lengthInFrames();
            if (promised && contents.samples.getNumSamples() != (int) std::min<juce::int64> (*promised, frameCap))
                fail ("read a different number of frames than the file promised");
            return contents;
        }
        catch (const std::runtime_error&)
        {
            // Refused with a message: the outcome for every file that cannot be read exactly.
            return std::nullopt;
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = readChecked (std::make_unique<juce::MemoryInputStream> (data, size, false));
    const auto pipe = readChecked (std::make_unique<PipeLikeStream> (data, size));

    // A pipe refuses more (what it cannot seek back for) and sees less (nothing after the samples),
    // but what both read is the same.
    if (file && pipe)
    {
        const auto& a = file->samples;
        const auto& b = pipe->samples;
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples() || file->sampleRate != pipe->sampleRate)
            fail ("read a pipe's bytes as a different shape than the file's");
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (std::size_t) a.getNumSamples()) != 0)
                fail ("read a pipe's bytes as different samples than the file's");
    }
    return 0;
}
