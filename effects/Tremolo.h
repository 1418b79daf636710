#pragma once

#include "effects/Effect.h"
#include "effects/Sine.h"

// Multiplies each sample by a gain that a sine LFO sweeps between 1 - depth and 1.
class Tremolo final : public Effect
{
public:
    explicit Tremolo (float initialFrequency = 5.0f, float sampleRate = 44100.0f);

    // Stores the frequency, then hands it to the oscillator, which takes it only if it lies
    // strictly between 0 and half its sample rate.
    void setFrequency (float newFrequency);

    // No range check: depths above 1 make the gain negative at the trough.
    void setModDepth (float newModDepth);

    // The rate at which frames arrive; the oscillator keeps its phase and frequency.
    void setSampleRate (float newSampleRate);

    void applyEffect (const float& in, float& out) override;

    float getFrequency() const noexcept         { return frequency; }
    float getModDepth() const noexcept          { return modDepth; }
    const Sine& getOscillator() const noexcept  { return oscillator; }

private:
    // Until the first setter call these hold the constructor's frequency and a depth of 0.5,
    // the depth the processor starts its tremolos with.
    float frequency;
    float modDepth = 0.5f;

    // Held by value: a copy gets an oscillator of its own in the same state.
    Sine oscillator;
};

// The per-sample step is defined here so the chain can inline it.
inline void Tremolo::applyEffect (const float& in, float& out)
{
    const float modulation = oscillator.getSample() * 0.5f + 0.5f;
    const float gain = (1.0f - modDepth) + modDepth * modulation;
    out = in * gain;
    oscillator.tick();
}
