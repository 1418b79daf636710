#pragma once

#include "effects/Oscillator.h"

#include <cmath>

// Sine LFO producing one sample per tick. Read the current value with getSample, use it,
// then tick to prepare the next one.
class Sine : public Oscillator
{
public:
    Sine (float initialSampleRate, float initialFrequency, float initialAmplitude);

    // Advances the phase by one sample period and computes the new value.
    void tick();

    // The current value; 0 before the first tick.
    float getSample() const noexcept  { return sample; }

private:
    float sample = 0.0f;
};

// The per-sample step is defined here so the chain can inline it.
inline void Sine::tick()
{
    advancePhase();

    // The sine is taken in double precision; the constant is this literal, not the exact 2 pi.
    const double twoPi = 6.28318530718;
    sample = static_cast<float> (static_cast<double> (amplitude) * std::sin (twoPi * static_cast<double> (phase)));
}
