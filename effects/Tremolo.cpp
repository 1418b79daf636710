#include "effects/Tremolo.h"

Tremolo::Tremolo (float initialFrequency, float sampleRate)
    : Effect (0.5f),
      frequency (initialFrequency),
      oscillator (sampleRate, initialFrequency, 1.0f)
{
}

void Tremolo::setFrequency (float newFrequency)
{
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

void Tremolo::applyEffect (const float& in, float& out)
{
    const float modulation = oscillator.getSample() * 0.5f + 0.5f;
    const float gain = (1.0f - modDepth) + modDepth * modulation;
    out = in * gain;
    oscillator.tick();
}
