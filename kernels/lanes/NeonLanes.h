#pragma once

#include <arm_neon.h>

#include <cstdint>

// The operations of ScalarLanes on arm64's NEON registers: four floats or 32-bit integers, two
// doubles; the sine kernel's float group is a 64-bit register of two floats. NEON is part of every
// arm64 processor, so this needs no run-time check. Masks are lanes of all ones or all zeros.
struct NeonLanes
{
    using Floats = float32x4_t;
    using Ints = int32x4_t;
    using Mask = uint32x4_t;
    using Doubles = float64x2_t;
    using DoubleMask = uint64x2_t;
    using FloatGroup = float32x2_t;

    static constexpr int floatWidth = 4;
    static constexpr int doubleWidth = 2;

    // Floats
    static Floats floats (float value) noexcept { return vdupq_n_f32 (value); }
    static Floats load (const float* source) noexcept { return vld1q_f32 (source); }
    static void store (float* target, Floats value) noexcept { vst1q_f32 (target, value); }
    static Floats add (Floats a, Floats b) noexcept { return vaddq_f32 (a, b); }
    static Floats sub (Floats a, Floats b) noexcept { return vsubq_f32 (a, b); }
    static Floats mul (Floats a, Floats b) noexcept { return vmulq_f32 (a, b); }
    static Floats div (Floats a, Floats b) noexcept { return vdivq_f32 (a, b); }
    static Mask equalFloats (Floats a, Floats b) noexcept { return vceqq_f32 (a, b); }
    static Floats select (Mask m, Floats a, Floats b) noexcept { return vbslq_f32 (m, a, b); }

    // Ints
    static Ints ints (std::int32_t value) noexcept { return vdupq_n_s32 (value); }
    static Ints bitsOf (Floats value) noexcept { return vreinterpretq_s32_f32 (value); }
    static Floats fromBits (Ints bits) noexcept { return vreinterpretq_f32_s32 (bits); }
    static Ints bitAnd (Ints a, Ints b) noexcept { return vandq_s32 (a, b); }
    static Ints bitOr (Ints a, Ints b) noexcept { return vorrq_s32 (a, b); }
    static Ints bitXor (Ints a, Ints b) noexcept { return veorq_s32 (a, b); }
    static Ints addInts (Ints a, Ints b) noexcept { return vaddq_s32 (a, b); }
    static Ints subInts (Ints a, Ints b) noexcept { return vsubq_s32 (a, b); }
    static Ints toExponentField (Ints a) noexcept { return vshlq_n_s32 (a, 23); }
    static Mask greater (Ints a, Ints b) noexcept { return vcgtq_s32 (a, b); }
    static Mask equal (Ints a, Ints b) noexcept { return vceqq_s32 (a, b); }
    static Mask both (Mask a, Mask b) noexcept { return vandq_u32 (a, b); }
    static Mask either (Mask a, Mask b) noexcept { return vorrq_u32 (a, b); }
    static Ints select (Mask m, Ints a, Ints b) noexcept { return vbslq_s32 (m, a, b); }
    // Toward zero, like cvttps; the kernels pass only values well inside the 32-bit range.
    static Ints truncate (Floats value) noexcept { return vcvtq_s32_f32 (value); }
    static Floats toFloats (Ints value) noexcept { return vcvtq_f32_s32 (value); }

    // Doubles
    static Doubles doubles (double value) noexcept { return vdupq_n_f64 (value); }
    static Doubles add (Doubles a, Doubles b) noexcept { return vaddq_f64 (a, b); }
    static Doubles sub (Doubles a, Doubles b) noexcept { return vsubq_f64 (a, b); }
    static Doubles mul (Doubles a, Doubles b) noexcept { return vmulq_f64 (a, b); }
    static Doubles abs (Doubles a) noexcept { return vabsq_f64 (a); }
    static DoubleMask equal (Doubles a, Doubles b) noexcept { return vceqq_f64 (a, b); }
    static DoubleMask either (DoubleMask a, DoubleMask b) noexcept { return vorrq_u64 (a, b); }
    static Doubles select (DoubleMask m, Doubles a, Doubles b) noexcept { return vbslq_f64 (m, a, b); }
    static Doubles negateWhere (DoubleMask m, Doubles a) noexcept
    {
        const auto sign = vandq_u64 (m, vdupq_n_u64 (0x8000000000000000ull));
        return vreinterpretq_f64_u64 (veorq_u64 (vreinterpretq_u64_f64 (a), sign));
    }

    // FloatGroup: two floats.
    static FloatGroup loadGroup (const float* source) noexcept { return vld1_f32 (source); }
    static void storeGroup (float* target, FloatGroup values) noexcept { vst1_f32 (target, values); }
    static Doubles widen (FloatGroup values) noexcept { return vcvt_f64_f32 (values); }
    static FloatGroup narrow (Doubles values) noexcept { return vcvt_f32_f64 (values); }

    // One bit per lane, lane 0 lowest: lanes whose floats differ in any bit (compared as integers,
    // so flushing never calls two different denormals equal), and lanes whose value is not strictly
    // between low and high (NaN included).
    static unsigned lanesDiffering (FloatGroup a, FloatGroup b) noexcept
    {
        return laneBits (vmvn_u32 (vceq_u32 (vreinterpret_u32_f32 (a), vreinterpret_u32_f32 (b))));
    }

    static unsigned lanesNotBetween (FloatGroup values, float low, float high) noexcept
    {
        const auto inside = vand_u32 (vclt_f32 (vdup_n_f32 (low), values), vclt_f32 (values, vdup_n_f32 (high)));
        return laneBits (vmvn_u32 (inside));
    }

private:
    static unsigned laneBits (uint32x2_t mask) noexcept
    {
        return (vget_lane_u32 (mask, 0) & 1u) | ((vget_lane_u32 (mask, 1) & 1u) << 1);
    }
};
