// libFuzzer target for the renderer's reading path: every input is an audio file, opened the way
// zintra-render opens one (the format check, then WAV, RF64, AIFF/AIFC or FLAC) and read a block at
// a time up to a small cap. Each input must either be refused with std::runtime_error or read as
// mono or stereo at a usable rate, with exactly the frames it promised (up to the cap). Anything
// else aborts, and libFuzzer keeps the input.

#include "tools/render/AudioFiles.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace
{
    constexpr int frameCap = 1 << 16;

    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "AudioFileFuzzer: %s\n", what);
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    try
    {
        auto input = openAudioStream (std::make_unique<juce::MemoryInputStream> (data, size, false), "input");
        if (input->numChannels() != 1 && input->numChannels() != 2)
            fail ("accepted a channel count other than 1 or 2");
        if (! (input->sampleRate() >= 1.0) || ! std::isfinite (input->sampleRate()))
            fail ("accepted an unusable sample rate");

        const auto contents = readAll (*input, "input", frameCap);
        const auto promised = input->lengthInFrames();
        const auto frames = contents.samples.getNumSamples();
        if (promised && frames != (int) std::min<juce::int64> (*promised, frameCap))
            fail ("read a different number of frames than the file promised");
    }
    catch (const std::runtime_error&)
    {
        // Refused with a message: the outcome for every file that cannot be read exactly.
    }
    return 0;
}
