#pragma once

#include <cmath>

// Parameters and running phase of a periodic low-frequency source. Plain value type.
class Oscillator
{
public:
    Oscillator (float initialSampleRate, float initialFrequency, float initialAmplitude);

    // Takes the new frequency only if 0 < frequency < sampleRate / 2; otherwise ignores it.
    // The phase is never touched, so a change takes effect on the next tick without a jump.
    void setFrequency (float newFrequency);

    // Tells the oscillator the rate at which it is ticked, keeping its phase and frequency.
    // Rates that are not finite and positive are ignored.
    void setSampleRate (float newSampleRate);

    float getSampleRate() const noexcept { return sampleRate; }
    float getFrequency() const noexcept { return frequency; }
    float getAmplitude() const noexcept { return amplitude; }

    // Running phase in cycles, always in [0, 1).
    float getPhase() const noexcept { return phase; }

    // Whether the two hold the same settings and phase, bit for bit, so that the same calls move
    // them on alike.
    bool isInStepWith (const Oscillator& other) const noexcept;

protected:
    // Moves the phase on by one tick.
    void advancePhase() noexcept;

    float amplitude;
    float phase = 0.0f;

private:
    void wrapPhase() noexcept;

    float sampleRate;
    float frequency;

    // frequency / sampleRate, worked out when either changes rather than at every tick.
    float phaseIncrement;
};

// The per-sample step is defined here so the chain can inline it.
inline void Oscillator::advancePhase() noexcept
{
    phase = phase + phaseIncrement;

    // Keeping the phase below 1 keeps its full resolution: a phase that grew without bound would
    // gain less and less per tick and finally stop. Over the first cycle this is exactly the plain sum.
    // The wrap is rare and kept out of line, so the common tick is an add and a test.
    if (! (phase < 1.0f))
        wrapPhase();
}
