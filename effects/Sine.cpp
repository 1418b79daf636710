/*
 * Builds sine sources and compares their states.
 */
#include "effects/Sine.h"
#include "effects/SameBits.h"

#include <cmath>

Sine::Sine (float initialSampleRate, float initialFrequency, float initialAmplitude)
    : Oscillator (initialSampleRate, initialFrequency, initialAmplitude)
{
}

bool Sine::isInStepWith (const Sine& other) const noexcept
{
    // render hands out the held sample first, so matching phases alone are not enough.
    return Oscillator::isInStepWith (other) && sameBits (sample, other.sample);
}
