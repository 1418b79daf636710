#pragma once

// Base of the per-sample effect units: wraps a unit's own processing step with a bypass switch
// and a dry/wet mix. Units are plain value types; the owner keeps them by value and may copy them.
class Effect
{
public:
    // Throws the text "Effect::setDryWet - dryWet value is not in range [0, 1]" when the mix is
    // outside [0, 1].
    explicit Effect (float initialDryWet);
    virtual ~Effect() = default;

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
            out = in * dryGain + out * dryWet;
        }

        lastOutput = out;
    }

    void setDryWet (float newDryWet);
    void setBypass (bool shouldBypass);

    float getDryWet() const noexcept      { return dryWet; }
    float getDryGain() const noexcept     { return dryGain; }
    bool isBypassed() const noexcept      { return bypass; }
    float getLastOutput() const noexcept  { return lastOutput; }

private:
    float dryWet = 0.0f;
    bool bypass = false;
    float dryGain = 1.0f;
    float lastOutput = 0.0f;
};
