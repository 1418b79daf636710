#pragma once

#include "effects/Effect.h"

#include <cmath>
#include <cstdint>

// Ramps its gain linearly from 1 down to 0.5 while the signal's magnitude exceeds a fixed
// threshold, holds the reduced gain while the signal stays loud, and ramps back to 1 once it has
// been quiet for a while. The envelope is counted in frames.
class DownwardCompressor final : public Effect
{
public:
    enum class State : std::int32_t
    {
        idle = 0,
        attack = 1,
        hold = 2,
        release = 3
    };

    explicit DownwardCompressor (int attackLength = 3000, int releaseLength = 2000);

    // Advances the envelope by one frame, then applies the gain it has reached.
    void applyEffect (const float& in, float& out) override;

    // The same as processFrame (in[n], out[n]) for n = 0 .. count - 1, sample for sample; in and out
    // are the same array or do not overlap. The envelope stays in registers for the whole run.
    void process (const float* in, float* out, int count);

    State getState() const noexcept { return state; }
    int getCounter() const noexcept { return counter; }
    float getGain() const noexcept { return gain; }
    float getAttackStep() const noexcept { return attackStep; }
    float getReleaseStep() const noexcept { return releaseStep; }

private:
    // The state one sample moves on, copied out of the unit for the length of a run.
    struct Envelope
    {
        State state;
        std::int32_t counter;
        float gain;
    };

    Envelope getEnvelope() const noexcept { return { state, counter, gain }; }
    void setEnvelope (const Envelope&) noexcept;
    void stepEnvelope (Envelope&, float magnitude) const noexcept;
    template <typename MixFunction>
    int runSteadily (Envelope&, const float* from, float* to, int n, int count, MixFunction) const noexcept;

    State state = State::idle;
    std::int32_t attackSamples;
    std::int32_t releaseSamples;
    std::int32_t holdSamples = 1000;
    // Frames left in the current phase; meaningless while idle.
    std::int32_t counter = 0;
    float minGain = 0.5f;
    float attackStep;
    float releaseStep;
    float gain = 1.0f;
    float threshold = 0.6f;
};

// The per-sample steps are defined here so the chain can inline them.
inline void DownwardCompressor::setEnvelope (const Envelope& envelope) noexcept
{
    state = envelope.state;
    counter = envelope.counter;
    gain = envelope.gain;
}

inline void DownwardCompressor::applyEffect (const float& in, float& out)
{
    auto envelope = getEnvelope();
    stepEnvelope (envelope, std::fabs (in));
    setEnvelope (envelope);
    out = in * gain;
}

inline void DownwardCompressor::process (const float* in, float* out, int count)
{
    processRun (in, out, count, [this, count] (const float* from, float* to, auto mix) {
        auto envelope = getEnvelope();
        int n = 0;
        while (n < count)
        {
            n = runSteadily (envelope, from, to, n, count, mix);
            if (n == count)
                break;

            // A sample that may change the envelope's phase: the full step.
            const float x = from[n];
            stepEnvelope (envelope, std::fabs (x));
            to[n] = mix (x, x * envelope.gain);
            ++n;
        }
        setEnvelope (envelope);
    });
}

// From sample n on, the samples whose step stepEnvelope would take without leaving the envelope's
// current phase, each handled as that step would: the attack and the release move the gain without
// regard to the samples (unless a loud one restarts the attack), the hold counts down (a loud sample
// restarts it), and the idle phase at full gain waits for a loud sample. Returns the first sample it
// leaves to stepEnvelope, or count.
template <typename MixFunction>
int DownwardCompressor::runSteadily (Envelope& envelope, const float* from, float* to, int n, int count, MixFunction mix) const noexcept
{
    switch (envelope.state)
    {
        case State::idle:
            if (envelope.gain >= 1.0f)
            {
                for (; n < count; ++n)
                {
                    const float x = from[n];
                    if (std::fabs (x) > threshold)
                        break;
                    to[n] = mix (x, x * envelope.gain);
                }
            }
            break;

        case State::attack:
            for (; n < count && envelope.counter > 0 && envelope.gain > minGain; ++n)
            {
                envelope.gain = envelope.gain - attackStep;
                --envelope.counter;
                const float x = from[n];
                to[n] = mix (x, x * envelope.gain);
            }
            break;

        case State::hold:
            for (; n < count; ++n)
            {
                const float x = from[n];
                const std::int32_t left = std::fabs (x) > threshold ? holdSamples : envelope.counter;
                if (left <= 0)
                    break;
                envelope.counter = left - 1;
                to[n] = mix (x, x * envelope.gain);
            }
            break;

        case State::release:
            for (; n < count && envelope.counter > 0 && envelope.gain < 1.0f; ++n)
            {
                const float x = from[n];
                if (std::fabs (x) > threshold && envelope.gain >= minGain)
                    break;
                --envelope.counter;
                envelope.gain = envelope.gain + releaseStep;
                to[n] = mix (x, x * envelope.gain);
            }
            break;
    }
    return n;
}

inline void DownwardCompressor::stepEnvelope (Envelope& envelope, float magnitude) const noexcept
{
    // A magnitude equal to the threshold, or NaN, is neither loud nor quiet.
    if (magnitude > threshold)
    {
        // A release in progress is cut short; the new attack starts from the current gain.
        if (envelope.gain >= minGain && (envelope.state == State::idle || envelope.state == State::release))
        {
            envelope.state = State::attack;
            envelope.counter = attackSamples;
        }

        if (envelope.state == State::hold)
            envelope.counter = holdSamples;
    }

    // A quiet sample at the end of the hold starts the release, whose first step follows below.
    // (The rarely true tests come first, so most samples stop at the first.)
    if (envelope.counter == 0 && envelope.state == State::hold && magnitude < threshold && envelope.gain <= 1.0f)
    {
        envelope.state = State::release;
        envelope.counter = releaseSamples;
    }

    switch (envelope.state)
    {
        case State::idle:
            if (envelope.gain < 1.0f)
                envelope.gain = 1.0f;
            break;

        case State::attack:
            if (envelope.counter > 0 && envelope.gain > minGain)
            {
                envelope.gain = envelope.gain - attackStep;
                --envelope.counter;
            }
            else
            {
                envelope.state = State::hold;
                envelope.counter = holdSamples;
            }
            break;

        case State::hold:
            if (envelope.counter > 0)
            {
                --envelope.counter;
            }
            else
            {
                envelope.state = State::release;
                envelope.counter = releaseSamples;
            }
            break;

        case State::release:
            if (envelope.counter > 0 && envelope.gain < 1.0f)
            {
                --envelope.counter;
                envelope.gain = envelope.gain + releaseStep;
            }
            else
            {
                envelope.state = State::idle;
            }
            break;
    }
}
