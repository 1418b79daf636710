// The algorithm the tanh kernels reproduce, written out plainly one float at a time: the classic
// single-precision tanh built on expm1 (fdlibm's tanhf and expm1f), which is also what glibc's tanhf
// is on x86-64. Every operation is a float operation in the order written; the build keeps products
// and sums apart (-ffp-contract=off), so this gives the same bits on every processor.
//
// lanes/TanhLanes.h computes the same without branches; the tests compare the two.
#include "kernels/ExactTanh.h"

#include <cstdint>
#include <cstring>

namespace
{
    std::int32_t bitsOf (float value) noexcept
    {
        std::int32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }

    float fromBits (std::int32_t bits) noexcept
    {
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }

    // Adds k to the exponent of y (y is a normal float and the result stays one).
    float scaleByPowerOfTwo (float y, std::int32_t k) noexcept
    {
        return fromBits (static_cast<std::int32_t> (static_cast<std::uint32_t> (bitsOf (y)) + (static_cast<std::uint32_t> (k) << 23)));
    }

    constexpr float huge = 1.0e+30f;
    constexpr float tiny = 1.0e-30f;
    constexpr float overflowThreshold = 8.8721679688e+01f; // 0x42b17180
    constexpr float ln2Hi = 6.9313812256e-01f; // 0x3f317180
    constexpr float ln2Lo = 9.0580006145e-06f; // 0x3717f7d1
    constexpr float invLn2 = 1.4426950216e+00f; // 0x3fb8aa3b
    constexpr float q1 = -3.3333335072e-02f; // 0xbd088889
    constexpr float q2 = 1.5873016091e-03f; // 0x3ad00d01
    constexpr float q3 = -7.9365076090e-05f; // 0xb8a670cd
    constexpr float q4 = 4.0082177293e-06f; // 0x36867e54
    constexpr float q5 = -2.0109921195e-07f; // 0xb457edbb

    // e^x - 1.
    float expm1 (float x) noexcept
    {
        const std::int32_t signBit = bitsOf (x) & static_cast<std::int32_t> (0x80000000u);
        const std::int32_t hx = bitsOf (x) & 0x7fffffff;

        // Huge and non-finite arguments.
        if (hx >= 0x4195b844) // |x| >= 27 ln2
        {
            if (hx >= 0x42b17218) // |x| >= 88.72...
            {
                if (hx > 0x7f800000)
                    return x + x; // NaN
                if (hx == 0x7f800000)
                    return signBit == 0 ? x : -1.0f;
                if (x > overflowThreshold)
                    return huge * huge;
            }
            if (signBit != 0)
                return tiny - 1.0f; // -1
        }

        // Argument reduction: x = k ln2 + r, |r| <= ln2 / 2, with c the rounding error of r.
        std::int32_t k = 0;
        float c = 0.0f;
        if (hx > 0x3eb17218) // |x| > ln2 / 2
        {
            float hi, lo;
            if (hx < 0x3f851592) // and |x| < 1.5 ln2
            {
                if (signBit == 0)
                {
                    hi = x - ln2Hi;
                    lo = ln2Lo;
                    k = 1;
                }
                else
                {
                    hi = x + ln2Hi;
                    lo = -ln2Lo;
                    k = -1;
                }
            }
            else
            {
                k = static_cast<std::int32_t> (invLn2 * x + (signBit == 0 ? 0.5f : -0.5f));
                const float t = static_cast<float> (k);
                hi = x - t * ln2Hi; // exact
                lo = t * ln2Lo;
            }
            x = hi - lo;
            c = (hi - x) - lo;
        }
        else if (hx < 0x33000000) // |x| < 2^-25
        {
            return x;
        }

        // x is now in the primary range.
        const float hfx = 0.5f * x;
        const float hxs = x * hfx;
        const float r1 = 1.0f + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
        float t = 3.0f - r1 * hfx;
        float e = hxs * ((r1 - t) / (6.0f - x * t));
        if (k == 0)
            return x - (x * e - hxs);

        e = (x * (e - c) - c);
        e -= hxs;
        if (k == -1)
            return 0.5f * (x - e) - 0.5f;
        if (k == 1)
            return x < -0.25f ? -2.0f * (e - (x + 0.5f)) : 1.0f + 2.0f * (x - e);

        if (k <= -2 || k > 56) // exp(x) - 1 is near enough to exp(x)
            return scaleByPowerOfTwo (1.0f - (e - x), k) - 1.0f;

        if (k < 23)
        {
            t = fromBits (0x3f800000 - (0x1000000 >> k)); // 1 - 2^-k
            return scaleByPowerOfTwo (t - (e - x), k);
        }

        t = fromBits ((0x7f - k) << 23); // 2^-k
        float y = x - (e + t);
        y += 1.0f;
        return scaleByPowerOfTwo (y, k);
    }
}

float ExactTanh::reference (float x) noexcept
{
    const std::int32_t jx = bitsOf (x);
    const std::int32_t ix = jx & 0x7fffffff;

    // Infinities give +-1; a NaN comes back as itself, quieted.
    if (ix >= 0x7f800000)
        return jx >= 0 ? 1.0f / x + 1.0f : 1.0f / x - 1.0f;

    float z;
    if (ix < 0x41b00000) // |x| < 22
    {
        if (ix == 0)
            return x; // +-0
        if (ix < 0x24000000) // |x| < 2^-55
            return x * (1.0f + x);

        if (ix >= 0x3f800000) // |x| >= 1
        {
            const float t = expm1 (2.0f * (jx >= 0 ? x : -x));
            z = 1.0f - 2.0f / (t + 2.0f);
        }
        else
        {
            const float t = expm1 (-2.0f * (jx >= 0 ? x : -x));
            z = -t / (t + 2.0f);
        }
    }
    else
    {
        z = 1.0f - tiny; // 1, for |x| >= 22
    }
    return jx >= 0 ? z : -z;
}
