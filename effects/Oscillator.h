#pragma once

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

    float getSampleRate() const noexcept  { return sampleRate; }
    float getFrequency() const noexcept   { return frequency; }
    float getAmplitude() const noexcept   { return amplitude; }

    // Running phase in cycles, always in [0, 1).
    float getPhase() const noexcept       { return phase; }

protected:
    // Moves the phase on by one tick.
    void advancePhase() noexcept;

    float sampleRate;
    float frequency;
    float amplitude;
    float phase = 0.0f;
};
