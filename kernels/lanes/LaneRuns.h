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

    // The saturation stage and the dry/wet mix over a run, in place on samples (the dry input in, the
    // result out): see Saturation.h. Each lane makes the float operations of the scalar expression,
    // in its order; the tanh is TanhLanes'.
    template <typename L>
    [[gnu::always_inline]] inline typename L::Floats saturate (typename L::Floats wet, typename L::Floats drive,
                                                               typename L::Floats normaliser, typename L::Floats mix,
                                                               typename L::Floats dry) noexcept
    {
        const auto quotient = L::div (TanhLanes::tanh<L> (L::mul (drive, wet)), normaliser);
        const auto shaped = L::select (L::equalFloats (drive, L::floats (0.0f)), wet, quotient);
        return L::add (L::mul (dry, L::sub (L::floats (1.0f), mix)), L::mul (shaped, mix));
    }

    template <typename L>
    void saturate (const float* wet, const float* drive, const float* normaliser, const float* mix, float* samples, int count) noexcept
    {
        constexpr int width = L::floatWidth;
        int start = 0;

        for (; start + width <= count; start += width)
            L::store (samples + start, saturate<L> (L::load (wet + start), L::load (drive + start), L::load (normaliser + start), L::load (mix + start), L::load (samples + start)));

        if (start < count)
        {
            const int rest = count - start;
            float padded[5][width] {};
            for (int i = 0; i < rest; ++i)
            {
                padded[0][i] = wet[start + i];
                padded[1][i] = drive[start + i];
                padded[2][i] = normaliser[start + i];
                padded[3][i] = mix[start + i];
                padded[4][i] = samples[start + i];
            }

            L::store (padded[4], saturate<L> (L::load (padded[0]), L::load (padded[1]), L::load (padded[2]), L::load (padded[3]), L::load (padded[4])));

            for (int i = 0; i < rest; ++i)
                samples[start + i] = padded[4][i];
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
