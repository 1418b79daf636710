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

    // The same as processFrame (in[n], out[n]) for n = 0 .. count - 1, sample for sample; in and out
    // are the same array or do not overlap.
    // The oscillator's values depend only on its own phase, so they are worked out for a run of
    // samples before the samples are scaled, and the sine calls need not wait on the signal.
    void process (const float* in, float* out, int count);

    float getFrequency() const noexcept { return frequency; }
    float getModDepth() const noexcept { return modDepth; }
    const Sine& getOscillator() const noexcept { return oscillator; }

private:
    static float gainFor (float oscillatorSample, float depth) noexcept;

    // Until the first setter call these hold the constructor's frequency and a depth of 0.5,
    // the depth the processor starts its tremolos with.
    float frequency;
    float modDepth = 0.5f;

    // Held by value: a copy gets an oscillator of its own in the same state.
    Sine oscillator;
};

// The per-sample steps are defined here so the chain can inline them.
inline float Tremolo::gainFor (float oscillatorSample, float depth) noexcept
{
    const float modulation = oscillatorSample * 0.5f + 0.5f;
    return (1.0f - depth) + depth * modulation;
}

inline void Tremolo::applyEffect (const float& in, float& out)
{
    out = in * gainFor (oscillator.getSample(), modDepth);
    oscillator.tick();
}

// A bypassed unit passes samples through and leaves its oscillator where it is.
inline void Tremolo::process (const float* in, float* out, int count)
{
    processRun (in, out, count, [this, count] (const float* from, float* to, auto mix) {
        const float depth = modDepth;
        constexpr int runLength = 64;
        float oscillatorSamples[runLength];

        for (int start = 0; start < count; start += runLength)
        {
            const int length = count - start < runLength ? count - start : runLength;
            oscillator.render (oscillatorSamples, length);

            for (int n = 0; n < length; ++n)
            {
                const float x = from[start + n];
                to[start + n] = mix (x, x * gainFor (oscillatorSamples[n], depth));
            }
        }
    });
}
