// The units and the oscillator give the same bits on every processor the plug-in is built for: a
// channel's chain of units and an LFO run over 1.3 million samples with the settings changing every
// block, and the bits of everything they output hashed and compared with the hash this gives on
// x86-64. The arm64 build runs it under emulation (scripts/test-arm64.sh).
#include "effects/BitCrusher.h"
#include "effects/DownwardCompressor.h"
#include "effects/PitchShifter.h"
#include "effects/Sine.h"
#include "effects/Tremolo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>

namespace
{
    // FNV-1a over the bits of floats.
    struct BitsHash
    {
        std::uint64_t value = 14695981039346656037ull;

        void add (const float* values, int count)
        {
            for (int n = 0; n < count; ++n)
            {
                std::uint32_t bits;
                std::memcpy (&bits, &values[n], sizeof bits);
                value = (value ^ bits) * 1099511628211ull;
            }
        }
    };

    // Samples in [-1.25, 1.25) from a 32-bit linear congruential generator; every value is exact in a
    // float, so the input itself is the same everywhere. Loud enough to work the compressor.
    struct Signal
    {
        std::uint32_t state = 12345u;

        float next()
        {
            state = state * 1664525u + 1013904223u;
            return static_cast<float> (static_cast<std::int32_t> (state) >> 8) * 0x1p-23f * 1.25f;
        }
    };

    struct BlockSettings
    {
        float detune, bitDepth, modFreq, modDepth;
    };

    const BlockSettings settingsCycle[] {
        { 0.0f, 16.0f, 5.0f, 0.5f },
        { 1.0f, 4.0f, 30.0f, 1.0f },
        { -0.7f, 7.5f, 1.0f, 0.0f },
        { 0.35f, 12.0f, 18.4f, 0.6f },
        { -1.0f, 8.0f, 11.0f, 0.25f },
    };
}

TEST (SameBitsEverywhere, ChainOfUnitsAndTheLfo)
{
    constexpr int blockSize = 512;
    constexpr int blocks = 2560; // 1 310 720 samples

    PitchShifter shifter;
    BitCrusher crusher;
    Tremolo tremolo (5.0f, 48000.0f);
    DownwardCompressor compressor;
    Sine lfo (48000.0f, 4.0f, 1.0f);
    shifter.setPitch (1.0f);

    Signal signal;
    BitsHash hash;
    float input[blockSize], wet[blockSize], lfoValues[blockSize];

    for (int block = 0; block < blocks; ++block)
    {
        const auto& s = settingsCycle[block % std::size (settingsCycle)];
        shifter.setPitch (s.detune);
        crusher.setQuantizedBitDepth (s.bitDepth);
        tremolo.setFrequency (s.modFreq);
        tremolo.setModDepth (s.modDepth);

        for (auto& x : input)
            x = signal.next();

        shifter.process (input, wet, blockSize);
        crusher.process (wet, wet, blockSize);
        tremolo.process (wet, wet, blockSize);
        compressor.process (wet, wet, blockSize);
        lfo.render (lfoValues, blockSize);

        hash.add (wet, blockSize);
        hash.add (lfoValues, blockSize);
    }

    EXPECT_EQ (hash.value, 0x263e41530b90b543ull) << std::hex << hash.value;
}
