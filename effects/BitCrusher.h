#pragma once

#include "effects/Effect.h"

#include <cstdint>
#include <limits>

// Snaps each sample to a grid of evenly spaced levels, 2 / (2^depth - 1) apart. The depth may be
// fractional. Levels are whole multiples of the step, found by truncating toward zero.
class BitCrusher final : public Effect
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

// The per-sample step is defined here so the chain can inline it.
namespace BitCrusherDetail
{
    // Truncates toward zero like a plain conversion, but with a defined answer where the
    // conversion would be undefined: NaN gives 0, values beyond the range saturate.
    inline std::int32_t truncateToInt32 (float value) noexcept
    {
        constexpr float limit = 2147483648.0f; // 2^31, exact in a float

        if (value != value)
            return 0;

        if (value >= limit)
            return std::numeric_limits<std::int32_t>::max();

        if (value < -limit)
            return std::numeric_limits<std::int32_t>::min();

        return static_cast<std::int32_t> (value);
    }
}

inline void BitCrusher::applyEffect (const float& in, float& out)
{
    // Depth 0 gives an infinite step and negative depths a negative one; neither is a usable grid.
    if (! (quantizationStep > 0.0f && quantizationStep <= std::numeric_limits<float>::max()))
    {
        out = 0.0f;
        return;
    }

    const float quotient = in / quantizationStep;
    out = quantizationStep * static_cast<float> (BitCrusherDetail::truncateToInt32 (quotient));
}
