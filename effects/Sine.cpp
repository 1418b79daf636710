#include "effects/Sine.h"

#include <cmath>
#include <cstring>

Sine::Sine (float initialSampleRate, float initialFrequency, float initialAmplitude)
    : Oscillator (initialSampleRate, initialFrequency, initialAmplitude)
{
}

bool Sine::isInStepWith (const Sine& other) const noexcept
{
    return Oscillator::isInStepWith (other) && std::memcmp (&sample, &other.sample, sizeof sample) == 0;
}
