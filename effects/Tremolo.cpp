/*
 * Builds the tremolo and passes rate changes on to its oscillator.
 */
#include "effects/Tremolo.h"

// Amplitude 1 keeps the modulation in gainFor between 0 and 1.
Tremolo::Tremolo (float initialFrequency, float sampleRate)
    : Effect (0.5f),
      frequency (initialFrequency),
      oscillator (sampleRate, initialFrequency, 1.0f)
{
}

void Tremolo::setFrequency (float newFrequency)
{
    // Stays changed even when the oscillator ignores the value.
    frequency = newFrequency;
    oscillator.setFrequency (newFrequency);
}

void Tremolo::setModDepth (float newModDepth)
{
    modDepth = newModDepth;
}

void Tremolo::setSampleRate (float newSampleRate)
{
    oscillator.setSampleRate (newSampleRate);
}
