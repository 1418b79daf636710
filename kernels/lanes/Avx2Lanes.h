/*
 * Gives the kernel templates of LaneRuns and SineLanes their AVX2 instructions, one static
 * function per operation and no state. Floats go from load through arithmetic to store; the sine
 * goes from loadGroup through widen, double arithmetic and narrow to storeGroup. Comparisons yield
 * lanes of all ones or all zeros, which the selects then use to choose between two results already
 * computed.
 */
#pragma once

#include "kernels/lanes/FloatGroupTests.h"

#include <immintrin.h>

#include <cstdint>

// The operations of ScalarLanes on AVX2 registers: eight floats or 32-bit integers, four doubles;
// the sine kernel's float group is a 128-bit register of four floats.
//
// Include this only inside the region of Avx2Kernels.cpp that is compiled for AVX2 (and only
// there): these functions, and the kernels instantiated with them, use instructions that the rest of
// the program must not meet on a processor without them.
struct Avx2Lanes : FloatGroupTests<0xf>
{
    using Floats = __m256;
    using Ints = __m256i;
    using Mask = __m256i;
    using Doubles = __m256d;
    using DoubleMask = __m256d;
    using FloatGroup = __m128;

    // LaneRuns steps by this and sizes its padding with it: 19 values make two full vectors and a
    // padded one holding 3.
    static constexpr int floatWidth = 8;
    // Must equal the number of floats in FloatGroup and of bits in the 0xf passed to
    // FloatGroupTests.
    static constexpr int doubleWidth = 4;

    // Floats
    static Floats floats (float value) noexcept { return _mm256_set1_ps (value); }
    // Unaligned, as neither the callers' arrays nor LaneRuns' padding arrays promise 32-byte
    // alignment.
    static Floats load (const float* source) noexcept { return _mm256_loadu_ps (source); }
    static void store (float* target, Floats value) noexcept { _mm256_storeu_ps (target, value); }
    static Floats add (Floats a, Floats b) noexcept { return _mm256_add_ps (a, b); }
    static Floats sub (Floats a, Floats b) noexcept { return _mm256_sub_ps (a, b); }
    static Floats mul (Floats a, Floats b) noexcept { return _mm256_mul_ps (a, b); }
    static Floats div (Floats a, Floats b) noexcept { return _mm256_div_ps (a, b); }
    // Ordered comparison: a NaN lane is false, and -0 equals +0. The cast keeps the bits, so the
    // result serves as a Mask.
    static Mask equalFloats (Floats a, Floats b) noexcept { return _mm256_castps_si256 (_mm256_cmp_ps (a, b, _CMP_EQ_OQ)); }
    // The blend takes its second operand where the mask is set, hence b before a.
    static Floats select (Mask m, Floats a, Floats b) noexcept { return _mm256_blendv_ps (b, a, _mm256_castsi256_ps (m)); }

    // Ints
    static Ints ints (std::int32_t value) noexcept { return _mm256_set1_epi32 (value); }
    static Ints bitsOf (Floats value) noexcept { return _mm256_castps_si256 (value); }
    static Floats fromBits (Ints bits) noexcept { return _mm256_castsi256_ps (bits); }
    static Ints bitAnd (Ints a, Ints b) noexcept { return _mm256_and_si256 (a, b); }
    static Ints bitOr (Ints a, Ints b) noexcept { return _mm256_or_si256 (a, b); }
    static Ints bitXor (Ints a, Ints b) noexcept { return _mm256_xor_si256 (a, b); }
    static Ints addInts (Ints a, Ints b) noexcept { return _mm256_add_epi32 (a, b); }
    static Ints subInts (Ints a, Ints b) noexcept { return _mm256_sub_epi32 (a, b); }
    // For example 127 becomes 0x3f800000, the bits of 1.0f.
    static Ints toExponentField (Ints a) noexcept { return _mm256_slli_epi32 (a, 23); }
    static Mask greater (Ints a, Ints b) noexcept { return _mm256_cmpgt_epi32 (a, b); }
    static Mask equal (Ints a, Ints b) noexcept { return _mm256_cmpeq_epi32 (a, b); }
    static Mask both (Mask a, Mask b) noexcept { return _mm256_and_si256 (a, b); }
    static Mask either (Mask a, Mask b) noexcept { return _mm256_or_si256 (a, b); }
    // Chooses byte by byte from each byte's top bit, so a mask must fill its whole lane; a sign
    // bit alone would mix a and b.
    static Ints select (Mask m, Ints a, Ints b) noexcept { return _mm256_blendv_epi8 (b, a, m); }
    // Toward zero, so -2.7 gives -2; NaN and values out of range give 0x80000000.
    static Ints truncate (Floats value) noexcept { return _mm256_cvttps_epi32 (value); }
    static Floats toFloats (Ints value) noexcept { return _mm256_cvtepi32_ps (value); }

    // Doubles
    static Doubles doubles (double value) noexcept { return _mm256_set1_pd (value); }
    static Doubles add (Doubles a, Doubles b) noexcept { return _mm256_add_pd (a, b); }
    static Doubles sub (Doubles a, Doubles b) noexcept { return _mm256_sub_pd (a, b); }
    static Doubles mul (Doubles a, Doubles b) noexcept { return _mm256_mul_pd (a, b); }
    // -0.0 has only the sign bit set, and andnot clears that bit in a.
    static Doubles abs (Doubles a) noexcept { return _mm256_andnot_pd (_mm256_set1_pd (-0.0), a); }
    static DoubleMask equal (Doubles a, Doubles b) noexcept { return _mm256_cmp_pd (a, b, _CMP_EQ_OQ); }
    static DoubleMask either (DoubleMask a, DoubleMask b) noexcept { return _mm256_or_pd (a, b); }
    static Doubles select (DoubleMask m, Doubles a, Doubles b) noexcept { return _mm256_blendv_pd (b, a, m); }
    // The and leaves a sign bit only in chosen lanes, and the xor flips it there: 0.5 becomes
    // -0.5, 0 becomes -0.
    static Doubles negateWhere (DoubleMask m, Doubles a) noexcept { return _mm256_xor_pd (a, _mm256_and_pd (m, _mm256_set1_pd (-0.0))); }

    // FloatGroup: four floats.
    static FloatGroup loadGroup (const float* source) noexcept { return _mm_loadu_ps (source); }
    static void storeGroup (float* target, FloatGroup values) noexcept { _mm_storeu_ps (target, values); }
    static Doubles widen (FloatGroup values) noexcept { return _mm256_cvtps_pd (values); }
    // Rounds in the current rounding mode. SineLanes::render compares two such roundings to decide
    // whether a value can be kept.
    static FloatGroup narrow (Doubles values) noexcept { return _mm256_cvtpd_ps (values); }
};
