#include "effects/Sine.h"

#include <cmath>

Sine::Sine (float initialSampleRate, float initialFrequency, float initialAmplitude)
    : Oscillator (initialSampleRate, initialFrequency, initialAmplitude)
{
}

void Sine::tick()
{
    advancePhase();

    // The sine is taken in double precision; the constant is this literal, not the exact 2 pi.
    const double twoPi = 6.28318530718;
    sample = static_cast<float> (static_cast<double> (amplitude) * std::sin (twoPi * static_cast<double> (phase)));
}
