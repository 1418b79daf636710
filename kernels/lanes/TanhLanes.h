#pragma once

#include <cstdint>
#include <limits>

// tanh of every lane, giving exactly the float that glibc's tanhf gives (glibc 2.36, x86-64). That
// tanhf is the classic single-precision one: tanh from expm1f of 2|x|, both in float, with cases
// chosen from the bits of the argument. Each float operation below is one of glibc's, on the same
// operands in the same order, so every case rounds as it does there; the exhaustive check in
// tests/kernels/ExactTanhEveryInput.cpp compares all 2^32 inputs.
//
// There are no branches: every lane works out every case and keeps the one its bits choose, so the
// same code serves one float at a time (ScalarLanes) and vectors of them (Sse2Lanes, Avx2Lanes).
// Lanes whose case needs no expm1 feed it a harmless 1 instead, so no lane ever converts an
// out-of-range float to an integer. Rounding is to nearest, as everywhere in the audio code; glibc's
// 1 - 1e-30 for |x| >= 22 is then 1.
namespace TanhLanes
{
    constexpr std::int32_t signBit = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t magnitudeBits = std::numeric_limits<std::int32_t>::max();

    // expm1f's constants, as glibc holds them in float.
    constexpr float ln2Hi = 6.9313812256e-01f; // 0x3f317180: k * ln2Hi is exact for the k used here
    constexpr float ln2Lo = 9.0580006145e-06f; // 0x3717f7d1
    constexpr float invLn2 = 1.4426950216e+00f; // 0x3fb8aa3b
    constexpr float q1 = -3.3333335072e-02f; // 0xbd088889
    constexpr float q2 = 1.5873016091e-03f; // 0x3ad00d01
    constexpr float q3 = -7.9365076090e-05f; // 0xb8a670cd
    constexpr float q4 = 4.0082177293e-06f; // 0x36867e54
    constexpr float q5 = -2.0109921195e-07f; // 0xb457edbb

    // e^x - 1 as glibc's expm1f computes it, for the arguments tanh passes: -2|x| with
    // 2^-55 <= |x| < 1, and 2|x| with 1 <= |x| < 22. Its cases for other arguments (overflow, the
    // limit -1 below -27 ln2, k = 1) never arise from tanh and are left out.
    template <typename L>
    [[gnu::always_inline]] inline typename L::Floats expm1 (typename L::Floats x) noexcept
    {
        using Floats = typename L::Floats;
        using Ints = typename L::Ints;

        const Ints bits = L::bitsOf (x);
        const Ints hx = L::bitAnd (bits, L::ints (magnitudeBits));
        const auto negative = L::greater (L::ints (0), bits);

        // Argument reduction x = k ln2 + r: none up to ln2 / 2; k = +-1, without a multiply, below
        // 1.5 ln2; otherwise k = x / ln2 rounded half away from zero by truncating x / ln2 +- 1/2.
        const auto reduced = L::greater (hx, L::ints (0x3eb17218));
        const auto nearLn2 = L::greater (L::ints (0x3f851592), hx);
        const Ints kNear = L::select (negative, L::ints (-1), L::ints (1));
        const Floats half = L::select (negative, L::floats (-0.5f), L::floats (0.5f));
        const Ints kRounded = L::truncate (L::add (L::mul (L::floats (invLn2), x), half));
        const Ints k = L::select (reduced, L::select (nearLn2, kNear, kRounded), L::ints (0));

        // hi = x - k ln2Hi and lo = k ln2Lo. For k = +-1 these are glibc's x -+ ln2Hi and +-ln2Lo,
        // as k ln2Hi and k ln2Lo are then exact; for k = 0 they leave r = x and c = 0.
        const Floats kFloat = L::toFloats (k);
        const Floats hi = L::sub (x, L::mul (kFloat, L::floats (ln2Hi)));
        const Floats lo = L::mul (kFloat, L::floats (ln2Lo));
        const Floats r = L::sub (hi, lo);
        const Floats c = L::sub (L::sub (hi, r), lo);

        // The rational approximation on the reduced argument.
        const Floats hfx = L::mul (L::floats (0.5f), r);
        const Floats hxs = L::mul (r, hfx);
        Floats r1 = L::mul (hxs, L::floats (q5));
        r1 = L::mul (hxs, L::add (L::floats (q4), r1));
        r1 = L::mul (hxs, L::add (L::floats (q3), r1));
        r1 = L::mul (hxs, L::add (L::floats (q2), r1));
        r1 = L::mul (hxs, L::add (L::floats (q1), r1));
        r1 = L::add (L::floats (1.0f), r1);
        const Floats t = L::sub (L::floats (3.0f), L::mul (r1, hfx));
        const Floats e = L::mul (hxs, L::div (L::sub (r1, t), L::sub (L::floats (6.0f), L::mul (r, t))));

        // k = 0: no scaling.
        const Floats unreduced = L::sub (r, L::sub (L::mul (r, e), hxs));

        // k != 0: the correction for c, then 2^k (1 + r + ...) - 1 in one of three ways, as glibc
        // chooses by k, the power of two added to the exponent bits at the end.
        const Floats ec = L::sub (L::sub (L::mul (r, L::sub (e, c)), c), hxs);
        const Floats kMinusOne = L::sub (L::mul (L::floats (0.5f), L::sub (r, ec)), L::floats (0.5f));

        const Floats twoToMinusK = L::fromBits (L::toExponentField (L::subInts (L::ints (0x7f), k)));
        const Floats ecMinusR = L::sub (ec, r);
        const Floats yFar = L::sub (L::floats (1.0f), ecMinusR);
        const Floats yBelow23 = L::sub (L::sub (L::floats (1.0f), twoToMinusK), ecMinusR); // 1 - 2^-k is exact
        const Floats yFrom23 = L::add (L::sub (r, L::add (ec, twoToMinusK)), L::floats (1.0f));

        const auto far = L::either (L::greater (L::ints (-1), k), L::greater (k, L::ints (56)));
        const Floats y = L::select (far, yFar, L::select (L::greater (L::ints (23), k), yBelow23, yFrom23));
        const Floats scaled = L::fromBits (L::addInts (L::bitsOf (y), L::toExponentField (k)));

        Floats result = L::select (far, L::sub (scaled, L::floats (1.0f)), scaled);
        result = L::select (L::equal (k, L::ints (-1)), kMinusOne, result);
        result = L::select (L::equal (k, L::ints (0)), unreduced, result);

        // |x| < 2^-25: x itself.
        return L::select (L::greater (L::ints (0x33000000), hx), x, result);
    }

    template <typename L>
    [[gnu::always_inline]] inline typename L::Floats tanh (typename L::Floats x) noexcept
    {
        using Floats = typename L::Floats;
        using Ints = typename L::Ints;

        const Ints bits = L::bitsOf (x);
        const Ints ix = L::bitAnd (bits, L::ints (magnitudeBits));
        const Ints sign = L::bitAnd (bits, L::ints (signBit));
        const Floats one = L::floats (1.0f);
        const Floats two = L::floats (2.0f);

        // 2^-55 <= |x| < 22: from t = expm1(2|x|) as 1 - 2 / (t + 2) when |x| >= 1, otherwise from
        // t = expm1(-2|x|) as -t / (t + 2); then the sign of x.
        const auto atLeastOne = L::greater (ix, L::ints (0x3f7fffff));
        const auto viaExpm1 = L::both (L::greater (ix, L::ints (0x23ffffff)), L::greater (L::ints (0x41b00000), ix));
        const Floats magnitude = L::fromBits (ix);
        const Floats twice = L::add (magnitude, magnitude);
        const Floats argument = L::select (atLeastOne, twice, L::fromBits (L::bitXor (L::bitsOf (twice), L::ints (signBit))));
        const Floats t = expm1<L> (L::select (viaExpm1, argument, one));

        const Floats negatedT = L::fromBits (L::bitXor (L::bitsOf (t), L::ints (signBit)));
        const Floats quotient = L::div (L::select (atLeastOne, two, negatedT), L::add (t, two));
        const Floats z = L::select (atLeastOne, L::sub (one, quotient), quotient);
        const Floats signedZ = L::fromBits (L::bitXor (L::bitsOf (z), sign));

        // |x| < 2^-55, zeros included: x (1 + x).
        const Floats small = L::mul (x, L::add (one, x));

        // |x| >= 22: 1 - 1e-30, which rounds to 1, with the sign of x. Infinities and NaNs: 1 / x + 1
        // for a clear sign bit, 1 / x - 1 for a set one (the same as adding -1), so a NaN comes back
        // as itself, quieted.
        const Floats signedOne = L::fromBits (L::bitOr (L::bitsOf (one), sign));
        const Floats nonFinite = L::add (L::div (one, x), signedOne);

        Floats result = L::select (viaExpm1, signedZ, small);
        result = L::select (L::greater (ix, L::ints (0x41afffff)), signedOne, result);
        return L::select (L::greater (ix, L::ints (0x7f7fffff)), nonFinite, result);
    }
}
