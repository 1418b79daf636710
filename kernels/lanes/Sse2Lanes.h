/*
 * Gives lane templates such as TanhLanes their arithmetic, comparisons and bit operations as thin
 * wrappers over SSE2 intrinsics. The functions are static and hold no state; values pass from one
 * to the next in registers. A comparison yields a mask, and select uses it to keep one of two
 * results that were both already worked out. Double work enters through loadGroup and widen and
 * leaves through narrow and storeGroup.
 */
#pragma once

#include "kernels/lanes/FloatGroupTests.h"

#include <emmintrin.h>

#include <cstdint>

// The operations of ScalarLanes on SSE2 registers: four floats or 32-bit integers, two doubles.
// SSE2 is part of every x86-64 processor, so this needs no run-time check. Masks are lanes of all
// ones or all zeros; the sine kernel's float group is the low two floats of a register.
struct Sse2Lanes : FloatGroupTests<0x3>
{
    using Floats = __m128;
    using Ints = __m128i;
    using Mask = __m128i;
    using Doubles = __m128d;
    using DoubleMask = __m128d;
    using FloatGroup = __m128;

    static constexpr int floatWidth = 4;
    static constexpr int doubleWidth = 2;

    // Floats
    static Floats floats (float value) noexcept { return _mm_set1_ps (value); }
    // The address need not be aligned, but four floats must be readable there.
    static Floats load (const float* source) noexcept { return _mm_loadu_ps (source); }
    static void store (float* target, Floats value) noexcept { _mm_storeu_ps (target, value); }
    static Floats add (Floats a, Floats b) noexcept { return _mm_add_ps (a, b); }
    static Floats sub (Floats a, Floats b) noexcept { return _mm_sub_ps (a, b); }
    static Floats mul (Floats a, Floats b) noexcept { return _mm_mul_ps (a, b); }
    // A full, correctly rounded division; a reciprocal estimate would change the bits tanh
    // returns.
    static Floats div (Floats a, Floats b) noexcept { return _mm_div_ps (a, b); }
    // A NaN lane compares unequal even to itself, while -0 equals +0.
    static Mask equalFloats (Floats a, Floats b) noexcept { return _mm_castps_si128 (_mm_cmpeq_ps (a, b)); }
    static Floats select (Mask m, Floats a, Floats b) noexcept
    {
        const auto mask = _mm_castsi128_ps (m);
        // Works bit by bit, so each mask lane must be all ones (takes a) or all zeros (takes b).
        return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
    }

    // Ints
    static Ints ints (std::int32_t value) noexcept { return _mm_set1_epi32 (value); }
    static Ints bitsOf (Floats value) noexcept { return _mm_castps_si128 (value); }
    static Floats fromBits (Ints bits) noexcept { return _mm_castsi128_ps (bits); }
    static Ints bitAnd (Ints a, Ints b) noexcept { return _mm_and_si128 (a, b); }
    static Ints bitOr (Ints a, Ints b) noexcept { return _mm_or_si128 (a, b); }
    static Ints bitXor (Ints a, Ints b) noexcept { return _mm_xor_si128 (a, b); }
    static Ints addInts (Ints a, Ints b) noexcept { return _mm_add_epi32 (a, b); }
    static Ints subInts (Ints a, Ints b) noexcept { return _mm_sub_epi32 (a, b); }
    // Shifts past a float's 23 mantissa bits: 0x7f - 3 = 124 becomes 0x3e000000, the bits of 2^-3.
    // A negative k wraps, so adding its field to a float's bits lowers the exponent.
    static Ints toExponentField (Ints a) noexcept { return _mm_slli_epi32 (a, 23); }
    // Signed comparison: float bits order like their values only once the sign bit is cleared.
    static Mask greater (Ints a, Ints b) noexcept { return _mm_cmpgt_epi32 (a, b); }
    static Mask equal (Ints a, Ints b) noexcept { return _mm_cmpeq_epi32 (a, b); }
    static Mask both (Mask a, Mask b) noexcept { return _mm_and_si128 (a, b); }
    static Mask either (Mask a, Mask b) noexcept { return _mm_or_si128 (a, b); }
    static Ints select (Mask m, Ints a, Ints b) noexcept { return _mm_or_si128 (_mm_and_si128 (m, a), _mm_andnot_si128 (m, b)); }
    // Rounds toward zero: -3.385 gives -3. NaN and out-of-range lanes give 0x80000000.
    static Ints truncate (Floats value) noexcept { return _mm_cvttps_epi32 (value); }
    static Floats toFloats (Ints value) noexcept { return _mm_cvtepi32_ps (value); }

    // Doubles
    static Doubles doubles (double value) noexcept { return _mm_set1_pd (value); }
    static Doubles add (Doubles a, Doubles b) noexcept { return _mm_add_pd (a, b); }
    static Doubles sub (Doubles a, Doubles b) noexcept { return _mm_sub_pd (a, b); }
    static Doubles mul (Doubles a, Doubles b) noexcept { return _mm_mul_pd (a, b); }
    // -0.0 has only the sign bit set, so this clears the sign and nothing else.
    static Doubles abs (Doubles a) noexcept { return _mm_andnot_pd (_mm_set1_pd (-0.0), a); }
    static DoubleMask equal (Doubles a, Doubles b) noexcept { return _mm_cmpeq_pd (a, b); }
    static DoubleMask either (DoubleMask a, DoubleMask b) noexcept { return _mm_or_pd (a, b); }
    static Doubles select (DoubleMask m, Doubles a, Doubles b) noexcept { return _mm_or_pd (_mm_and_pd (m, a), _mm_andnot_pd (m, b)); }
    // Flips the sign bit where the mask is set, so 0 becomes -0 there.
    static Doubles negateWhere (DoubleMask m, Doubles a) noexcept { return _mm_xor_pd (a, _mm_and_pd (m, _mm_set1_pd (-0.0))); }

    // FloatGroup: two floats, read and written as one 64-bit piece.
    static FloatGroup loadGroup (const float* source) noexcept
    {
        // Reads just eight bytes, at any alignment, and zeroes the upper two lanes.
        return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (source)));
    }

    static void storeGroup (float* target, FloatGroup values) noexcept
    {
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (target), _mm_castps_si128 (values));
    }

    static Doubles widen (FloatGroup values) noexcept { return _mm_cvtps_pd (values); }
    // Rounds each double to float in the current rounding mode; the upper two lanes become zero.
    static FloatGroup narrow (Doubles values) noexcept { return _mm_cvtpd_ps (values); }
};
