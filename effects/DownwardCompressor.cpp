#include "effects/DownwardCompressor.h"

#include <cmath>

DownwardCompressor::DownwardCompressor (int attackLength, int releaseLength)
    : Effect (0.5f),
      attackSamples (attackLength),
      releaseSamples (releaseLength),
      attackStep ((1.0f - minGain) / static_cast<float> (attackLength)),
      releaseStep ((1.0f - minGain) / static_cast<float> (releaseLength))
{
}

void DownwardCompressor::applyEffect (const float& in, float& out)
{
    stepEnvelope (std::fabs (in));
    out = in * gain;
}

void DownwardCompressor::stepEnvelope (float magnitude) noexcept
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
