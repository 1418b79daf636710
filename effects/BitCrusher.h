#pragma once

#include "effects/Effect.h"

// Snaps each sample to a grid of evenly spaced levels, 2 / (2^depth - 1) apart. The depth may be
// fractional. Levels are whole multiples of the step, found by truncating toward zero.
class BitCrusher : public Effect
{
public:
    BitCrusher (float initialBitDepth = 16.0f, float initialDryWet = 1.0f);

    // Writes "BitCrusher Destructor" to standard output for every object destroyed, copies included.
    ~BitCrusher() override;

    BitCrusher (const BitCrusher&) = default;
    BitCrusher& operator= (const BitCrusher&) = default;

    // Recomputes the step from the given depth. The constructor's depth, as returned by
    // getBitDepth, is left as it was.
    void setQuantizedBitDepth (float newBitDepth);

    // Outputs are always finite: a NaN input gives 0, a quotient beyond the 32-bit integer range
    // saturates, and a step that is not finite and positive (depth 0 or below, a NaN depth, or a
    // depth so large that the step rounds to 0) silences the unit.
    void applyEffect (const float& in, float& out) override;

    float getBitDepth() const noexcept          { return bitDepth; }
    float getQuantizationStep() const noexcept  { return quantizationStep; }

private:
    float bitDepth;
    float quantizationStep = 0.0f;
};
