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

    // a.process (inA, outA, count) and b.process (inB, outB, count), with the same results. When the
    // two are in step (the same oscillator state, depth and mix, bit for bit) their oscillators give
    // the same values, so these are worked out once for both.
    static void processPair (Tremolo& a, const float* inA, float* outA, Tremolo& b, const float* inB, float* outB, int count);

    float getFrequency() const noexcept { return frequency; }
    float getModDepth() const noexcept { return modDepth; }
    const Sine& getOscillator() const noexcept { return oscillator; }

private:
    static float gainFor (float oscillatorSample, float depth) noexcept;

    // The run's samples scaled by the gains for the given oscillator values; the oscillator stays.
    void applyGains (const float* in, float* out, const float* oscillatorSamples, int count);

    static constexpr int runLength = 64;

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

inline void Tremolo::applyGains (const float* in, float* out, const float* oscillatorSamples, int count)
{
    processRun (in, out, count, [this, count, oscillatorSamples] (const float* from, float* to, auto mix) {
        const float depth = modDepth;
        for (int n = 0; n < count; ++n)
        {
            const float x = from[n];
            to[n] = mix (x, x * gainFor (oscillatorSamples[n], depth));
        }
    });
}

// A bypassed unit passes samples through and leaves its oscillator where it is.
inline void Tremolo::process (const float* in, float* out, int count)
{
    if (isBypassed())
    {
        processRun (in, out, count, [] (const float*, float*, auto) {});
        return;
    }

    float oscillatorSamples[runLength];
    for (int start = 0; start < count; start += runLength)
    {
        const int length = count - start < runLength ? count - start : runLength;
        oscillator.render (oscillatorSamples, length);
        applyGains (in + start, out + start, oscillatorSamples, length);
    }
}

inline void Tremolo::processPair (Tremolo& a, const float* inA, float* outA, Tremolo& b, const float* inB, float* outB, int count)
{
    const bool inStep = ! a.isBypassed() && a.mixesLike (b) && sameBits (a.modDepth, b.modDepth) && a.oscillator.isInStepWith (b.oscillator);
    if (! inStep)
    {
        a.process (inA, outA, count);
        b.process (inB, outB, count);
        return;
    }

    float oscillatorSamples[runLength];
    for (int start = 0; start < count; start += runLength)
    {
        const int length = count - start < runLength ? count - start : runLength;
        a.oscillator.render (oscillatorSamples, length);
        a.applyGains (inA + start, outA + start, oscillatorSamples, length);
        b.applyGains (inB + start, outB + start, oscillatorSamples, length);
    }

    // The same calls would have left b's oscillator where a's is now.
    b.oscillator = a.oscillator;
}
