#pragma once

#include "effects/Effect.h"

#include <cstdint>
#include <cstring>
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

    // The same as processFrame (in[n], out[n]) for n = 0 .. count - 1, sample for sample; in and out
    // are the same array or do not overlap. Written so the compiler can work on several samples at once.
    void process (const float* in, float* out, int count);

    float getBitDepth() const noexcept { return bitDepth; }
    float getQuantizationStep() const noexcept { return quantizationStep; }

private:
    float bitDepth;
    float quantizationStep = 0.0f;

    // The depth quantizationStep was worked out from; until the first, a signalling NaN, which no
    // parameter value is.
    float stepDepth = std::numeric_limits<float>::signaling_NaN();
};

// The per-sample steps are defined here so the chain can inline them.
namespace BitCrusherDetail
{
    // (float) of the 32-bit integer that truncating toward zero gives, with a defined answer where
    // a plain conversion would be undefined: NaN gives 0, values beyond the range saturate.
    inline float truncateThroughInt32 (float value) noexcept
    {
        constexpr float limit = 2147483648.0f; // 2^31, exact in a float

        // Written without a branch, so the compiler can work on several values at once: in range
        // (|value| < 2^31, NaN excluded) is told from the bits by an integer comparison, and out of
        // range a zero of the same sign is converted instead, whose result is 0.
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        const bool inRange = (bits & 0x7fffffffu) < 0x4f000000u;
        const std::uint32_t convertibleBits = inRange ? bits : (bits & 0x80000000u);
        float convertible;
        std::memcpy (&convertible, &convertibleBits, sizeof convertible);
        const float truncated = static_cast<float> (static_cast<std::int32_t> (convertible));

        // Out of range: the nearer end of the integer range (-2^31 itself included, which converts
        // to the same), or 0 for NaN; in range 0.
        const float high = value >= limit ? static_cast<float> (std::numeric_limits<std::int32_t>::max()) : 0.0f;
        const float saturated = value <= -limit ? static_cast<float> (std::numeric_limits<std::int32_t>::min()) : high;

        // One of the two terms is always 0, so the sum is exact; a choice between them here would
        // lead the compiler to convert only on the in-range path, and so to branch.
        return truncated + saturated;
    }

    // Depth 0 gives an infinite step and negative depths a negative one; neither is a usable grid.
    inline bool isUsableStep (float step) noexcept
    {
        return step > 0.0f && step <= std::numeric_limits<float>::max();
    }

    inline float crush (float in, float step) noexcept
    {
        return step * truncateThroughInt32 (in / step);
    }
}

inline void BitCrusher::applyEffect (const float& in, float& out)
{
    out = BitCrusherDetail::isUsableStep (quantizationStep) ? BitCrusherDetail::crush (in, quantizationStep) : 0.0f;
}

inline void BitCrusher::process (const float* in, float* out, int count)
{
    processRun (in, out, count, [this, count] (const float* from, float* to, auto mix) {
        // The step is read once, as the samples could share storage with it for all the compiler knows.
        const float step = quantizationStep;
        if (BitCrusherDetail::isUsableStep (step))
        {
            for (int n = 0; n < count; ++n)
                to[n] = mix (from[n], BitCrusherDetail::crush (from[n], step));
        }
        else
        {
            for (int n = 0; n < count; ++n)
                to[n] = mix (from[n], 0.0f);
        }
    });
}
