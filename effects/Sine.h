#pragma once

#include "effects/Oscillator.h"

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
