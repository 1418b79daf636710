#include "effects/Oscillator.h"

#include <cmath>

Oscillator::Oscillator (float initialSampleRate, float initialFrequency, float initialAmplitude)
    : sampleRate (initialSampleRate),
      frequency (initialFrequency),
      amplitude (initialAmplitude)
{
}

void Oscillator::setFrequency (float newFrequency)
{
    if (newFrequency > 0.0f && newFrequency < sampleRate / 2.0f)
        frequency = newFrequency;
}

void Oscillator::setSampleRate (float newSampleRate)
{
    if (newSampleRate > 0.0f && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;
}

void Oscillator::advancePhase() noexcept
{
    phase = phase + frequency / sampleRate;

    // Keeping the phase below 1 keeps its full resolution: a phase that grew without bound would
    // gain less and less per tick and finally stop. Over the first cycle this is exactly the plain sum.
    // The floor only matters for an increment of a whole cycle or more, which setFrequency never
    // allows; a phase made non-finite by a zero sample rate or an infinite frequency restarts at 0.
    if (! (phase < 1.0f))
        phase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0f;
}
