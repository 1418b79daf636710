#pragma once

#include "effects/Oscillator.h"
#include "kernels/ExactSine.h"

// Sine LFO producing one sample per tick. Read the current value with getSample, use it,
// then tick to prepare the next one.
class Sine : public Oscillator
{
public:
    Sine (float initialSampleRate, float initialFrequency, float initialAmplitude);

    // Advances the phase by one sample period and computes the new value.
    void tick();

    // The same as `values[n] = getSample(); tick();` for n = 0 .. count - 1. The phases of a run
    // are worked out first, then their sines all at once by the vector kernel, which gives the
    // same bits as the sine a tick takes.
    void render (float* values, int count);

    // The current value; 0 before the first tick.
    float getSample() const noexcept { return sample; }

    // Whether the two are in the same state, bit for bit, and so give the same values from here on
    // as long as they are given the same calls.
    bool isInStepWith (const Sine& other) const noexcept;

private:
    float valueAt (float phaseNow) const noexcept;

    float sample = 0.0f;
};

// The per-sample steps are defined here so the chain can inline them.
inline float Sine::valueAt (float phaseNow) const noexcept
{
    return ExactSine::oscillatorValue (phaseNow, amplitude);
}

inline void Sine::tick()
{
    advancePhase();
    sample = valueAt (phase);
}

inline void Sine::render (float* values, int count)
{
    constexpr int runLength = 64;
    float phases[runLength];

    for (int start = 0; start < count; start += runLength)
    {
        const int length = count - start < runLength ? count - start : runLength;

        for (int n = 0; n < length; ++n)
        {
            advancePhase();
            phases[n] = phase;
        }

        // Each value is the one read before its tick: the current sample, then the value after
        // each tick but the last, which becomes the new current sample.
        float after[runLength];
        ExactSine::run (phases, amplitude, after, length);

        float* run = values + start;
        run[0] = sample;
        for (int n = 1; n < length; ++n)
            run[n] = after[n - 1];
        sample = after[length - 1];
    }
}
