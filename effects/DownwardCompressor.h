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

    State getState() const noexcept        { return state; }
    int getCounter() const noexcept        { return counter; }
    float getGain() const noexcept         { return gain; }
    float getAttackStep() const noexcept   { return attackStep; }
    float getReleaseStep() const noexcept  { return releaseStep; }

private:
    void stepEnvelope (float magnitude) noexcept;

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

// The per-sample step is defined here so the chain can inline it.
inline void DownwardCompressor::applyEffect (const float& in, float& out)
{
    stepEnvelope (std::fabs (in));
    out = in * gain;
}

inline void DownwardCompressor::stepEnvelope (float magnitude) noexcept
{
    // A magnitude equal to the threshold, or NaN, is neither loud nor quiet.
    if (magnitude > threshold)
    {
        // A release in progress is cut short; the new attack starts from the current gain.
        if (gain >= minGain && (state == State::idle || state == State::release))
        {
            state = State::attack;
            counter = attackSamples;
        }

        if (state == State::hold)
            counter = holdSamples;
    }

    // A quiet sample at the end of the hold starts the release, whose first step follows below.
    if (magnitude < threshold && gain <= 1.0f && counter == 0 && state == State::hold)
    {
        state = State::release;
        counter = releaseSamples;
    }

    switch (state)
    {
        case State::idle:
            if (gain < 1.0f)
                gain = 1.0f;
            break;

        case State::attack:
            if (counter > 0 && gain > minGain)
            {
                gain = gain - attackStep;
                --counter;
            }
            else
            {
                state = State::hold;
                counter = holdSamples;
            }
            break;

        case State::hold:
            if (counter > 0)
            {
                --counter;
            }
            else
            {
                state = State::release;
                counter = releaseSamples;
            }
            break;

        case State::release:
            if (counter > 0 && gain < 1.0f)
            {
                --counter;
                gain = gain + releaseStep;
            }
            else
            {
                state = State::idle;
            }
            break;
    }
}
