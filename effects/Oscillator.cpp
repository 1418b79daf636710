#include "effects/Oscillator.h"
#include "effects/SameBits.h"

#include <cmath>

Oscillator::Oscillator (float initialSampleRate, float initialFrequency, float initialAmplitude)
    : amplitude (initialAmplitude),
      sampleRate (initialSampleRate),
      frequency (initialFrequency),
      phaseIncrement (initialFrequency / initialSampleRate)
{
}

void Oscillator::setFrequency (float newFrequency)
{
    if (newFrequency > 0.0f && newFrequency < sampleRate / 2.0f)
    {
        frequency = newFrequency;
        phaseIncrement = frequency / sampleRate;
    }
}

void Oscillator::setSampleRate (float newSampleRate)
{
    if (newSampleRate > 0.0f && std::isfinite (newSampleRate))
    {
        sampleRate = newSampleRate;
        phaseIncrement = frequency / sampleRate;
    }
}

void Oscillator::wrapPhase() noexcept
{
    // The floor only matters for an increment of a whole cycle or more, which setFrequency never
    // allows; a phase made non-finite by a zero sample rate or an infinite frequency restarts at 0.
    phase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0f;
}

bool Oscillator::isInStepWith (const Oscillator& other) const noexcept
{
    return sameBits (amplitude, other.amplitude) && sameBits (phase, other.phase) && sameBits (sampleRate, other.sampleRate) && sameBits (frequency, other.frequency) && sameBits (phaseIncrement, other.phaseIncrement);
}
