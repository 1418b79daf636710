#pragma once

#include "kernels/ExactSine.h"
#include "kernels/lanes/SineLanes.h"
#include "kernels/lanes/TanhLanes.h"

// The kernels over whole arrays, for one lane type: full vectors first, then the last few values
// padded out to a full vector, so every value goes through the same lanes whatever the length.
// The per-vector functions of TanhLanes and SineLanes are forced inline into these loops: called
// once per vector they took about a tenth longer.
namespace LaneRuns
{
    template <typename L>
    void tanh (const float* in, float* out, int count) noexcept
    {
        constexpr int width = L::floatWidth;
        int start = 0;

        for (; start + width <= count; start += width)
            L::store (out + start, TanhLanes::tanh<L> (L::load (in + start)));

        if (start < count)
        {
            const int rest = count - start;
            float padded[width] {};
            for (int i = 0; i < rest; ++i)
                padded[i] = in[start + i];

            L::store (padded, TanhLanes::tanh<L> (L::load (padded)));

            for (int i = 0; i < rest; ++i)
                out[start + i] = padded[i];
        }
    }

    // Returns how many values were taken from ExactSine::oscillatorValue.
    template <typename L>
    int sine (const float* phases, float amplitude, float* out, int count) noexcept
    {
        constexpr int width = L::doubleWidth;
        int exactCount = 0;

        for (int start = 0; start < count; start += width)
        {
            const int length = count - start < width ? count - start : width;

            // A short last group is padded with an ordinary phase; only its real lanes are read back.
            float paddedPhases[width];
            float paddedValues[width];
            const bool full = length == width;
            if (! full)
                for (int i = 0; i < width; ++i)
                    paddedPhases[i] = i < length ? phases[start + i] : 0.25f;

            const float* groupPhases = full ? phases + start : paddedPhases;
            float* groupValues = full ? out + start : paddedValues;
            const unsigned rejected = SineLanes::render<L> (groupPhases, amplitude, groupValues);

            for (int i = 0; i < length; ++i)
            {
                if ((rejected >> i) & 1u)
                {
                    groupValues[i] = ExactSine::oscillatorValue (groupPhases[i], amplitude);
                    ++exactCount;
                }

                if (! full)
                    out[start + i] = groupValues[i];
            }
        }

        return exactCount;
    }
}
