#pragma once

#include "effects/Effect.h"

#include <cstdint>

// Ramps its gain linearly from 1 down to 0.5 while the signal's magnitude exceeds a fixed
// threshold, holds the reduced gain while the signal stays loud, and ramps back to 1 once it has
// been quiet for a while. The envelope is counted in frames.
class DownwardCompressor : public Effect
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
