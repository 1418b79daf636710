#pragma once

#include "effects/SameBits.h"

// Base of the per-sample effect units: wraps a unit's own processing step with a bypass switch
// and a dry/wet mix. Units are plain value types; the owner keeps them by value and may copy them.
class Effect
{
public:
    // Throws the text "Effect::setDryWet - dryWet value is not in range [0, 1]" when the mix is
    // outside [0, 1].
    explicit Effect (float initialDryWet);
    virtual ~Effect() = default;

    Effect (const Effect&) = default;
    Effect& operator= (const Effect&) = default;

    // Hook for units that want to know about the playback settings; none needs it yet.
    virtual void prepare (float);

    // The unit's own processing of one sample.
    virtual void applyEffect (const float& in, float& out) = 0;

    // Runs one sample through the unit. `in` and `out` may refer to the same float: `in` is read
    // only after the unit's step, so both terms of the mix then see the processed value.
    // Defined here so that, on a unit whose type is known, the step is a direct call.
    void processFrame (const float& in, float& out)
    {
        if (bypass)
        {
            out = in;
        }
        else
        {
            applyEffect (in, out);
            out = getMix() (in, out);
        }

        lastOutput = out;
    }

    void setDryWet (float newDryWet);
    void setBypass (bool shouldBypass);

    float getDryWet() const noexcept { return dryWet; }
    float getDryGain() const noexcept { return dryGain; }
    bool isBypassed() const noexcept { return bypass; }
    float getLastOutput() const noexcept { return lastOutput; }

protected:
    // The unit's own dry/wet mix of its input and its processed value, as processFrame applies it.
    // A copy, so a unit running over an array reads the shares once rather than at every sample.
    struct Mix
    {
        float dryGain;
        float dryWet;

        float operator() (float in, float processed) const noexcept { return in * dryGain + processed * dryWet; }

        // What processFrame (s, s) leaves in s once the step has made `processed` of it: in and
        // out are then one storage, so both terms see the processed value.
        float inPlace (float processed) const noexcept { return (*this) (processed, processed); }
    };

    Mix getMix() const noexcept { return { dryGain, dryWet }; }

    // Whether the two mix alike, bit for bit, and are both bypassed or both not.
    bool mixesLike (const Effect& other) const noexcept;

    // processFrame over a run, the skeleton every unit's process shares: a bypassed run passes
    // through unchanged; otherwise body (from, to, mix) does the unit's work, where
    // mix (in, processed) is the dry/wet mix of one sample as processFrame applies it (in place,
    // both of its terms see the processed value); the last output is then the run's last sample.
    // In and out may be the same array; the body then gets that one array as from and to, so the
    // compiler sees the exact overlap and may still work on several samples at once.
    template <typename Body>
    void processRun (const float* in, float* out, int count, Body&& body)
    {
        if (bypass)
        {
            if (in != out)
                for (int n = 0; n < count; ++n)
                    out[n] = in[n];
        }
        else if (in == out)
        {
            const auto mix = getMix();
            body (static_cast<const float*> (out), out, [mix] (float, float processed) noexcept { return mix.inPlace (processed); });
        }
        else
        {
            body (in, out, getMix());
        }

        if (count > 0)
            lastOutput = out[count - 1];
    }

private:
    float dryWet = 0.0f;
    bool bypass = false;
    float dryGain = 1.0f;
    float lastOutput = 0.0f;
};

inline bool Effect::mixesLike (const Effect& other) const noexcept
{
    return bypass == other.bypass && sameBits (dryWet, other.dryWet) && sameBits (dryGain, other.dryGain);
}
