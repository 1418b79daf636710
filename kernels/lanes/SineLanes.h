#pragma once

#include "kernels/ExactSine.h"

// The sine oscillator's value, amplitude * sin(twoPi * phase) worked out in double and rounded to
// float, for a group of phases at once (L::doubleWidth of them), written once for any lane type L.
//
// The sine here is not the C library's, so the double it gives may differ from the library's in the
// last bits. What matters is the float: the group's result is kept only where the double lies so far
// from every float rounding boundary that both doubles round to the same float; elsewhere (about one
// value in 45 000 over the phases of (0, 1)) the caller works the value out with std::sin. Phases
// outside (0, 1), NaN included, and the denormal phases that denormals-are-zero reads as 0, also go
// to the caller.
//
// Why the test suffices. Over every float phase in (0, 1) the sine below differs from glibc's sin by
// less than 2^-51 of the value (tests/kernels/ExactSineEveryPhase.cpp finds at most 2^-52 over all of them, for
// each of glibc's sin variants); each of the two products with the amplitude adds at most 2^-53 of
// it. A result is kept only when the whole interval of +-2^-40 of |v| around the double v rounds to
// one float, and rounding is monotonic, so the library's double, which lies inside that interval,
// rounds to that float too. The products stay far from the ends of the double range: a nonzero float
// amplitude is at least 2^-149 in size, so is the sine of a phase in (0, 1), and |v| <= |amplitude|.
// With a zero amplitude v is a zero with the sign the library's product has too (the two sines
// share their sign); a -0 goes to the caller anyway, as -0 + 0 gives +0, which differs in the bits.
namespace SineLanes
{
    using ExactSine::twoPi;

    // Half of the interval, relative to |v|, that must round to a single float.
    constexpr double acceptance = 0x1p-40;

    constexpr double twoOverPi = 0x1.45f306dc9c883p-1;

    // pi / 2 in three parts, the first two of 33 significant bits, so q * part is exact for the
    // quadrant numbers q <= 4 met here; what the three leave out is below 2^-122.
    constexpr double halfPi1 = 0x1.921fb54400000p+0;
    constexpr double halfPi2 = 0x1.0b4611a600000p-34;
    constexpr double halfPi3 = 0x1.3198a2e037073p-69;

    // Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 to an integer.
    constexpr double roundingShift = 0x1.8p52;

    // Minimax polynomials for sin and cos on [-pi/4, pi/4] (the classic fdlibm kernels, within
    // 2^-57 of the functions there).
    constexpr double s1 = -0x1.5555555555549p-3;
    constexpr double s2 = 0x1.111111110f8a6p-7;
    constexpr double s3 = -0x1.a01a019c161d5p-13;
    constexpr double s4 = 0x1.71de357b1fe7dp-19;
    constexpr double s5 = -0x1.ae5e68a2b9cebp-26;
    constexpr double s6 = 0x1.5d93a5acfd57cp-33;
    constexpr double c1 = 0x1.555555555554cp-5;
    constexpr double c2 = -0x1.6c16c16c15177p-10;
    constexpr double c3 = 0x1.a01a019cb1590p-16;
    constexpr double c4 = -0x1.27e4f809c52adp-22;
    constexpr double c5 = 0x1.1ee9ebdb4b1c4p-29;
    constexpr double c6 = -0x1.8fae9be8838d4p-37;

    // sin(x) for 0 <= x < 7 (quadrant numbers 0 to 4); the phases of (0, 1) give x below 2 pi.
    template <typename L>
    [[gnu::always_inline]] inline typename L::Doubles sin (typename L::Doubles x) noexcept
    {
        using Doubles = typename L::Doubles;

        // x = q pi/2 + r with |r| <= pi/4. x - q halfPi1 is exact (the two are within a factor of two
        // of each other whenever q > 0), so r carries the full relative precision even near the
        // zeros of the sine.
        const Doubles shift = L::doubles (roundingShift);
        const Doubles q = L::sub (L::add (L::mul (x, L::doubles (twoOverPi)), shift), shift);
        Doubles r = L::sub (x, L::mul (q, L::doubles (halfPi1)));
        r = L::sub (r, L::mul (q, L::doubles (halfPi2)));
        r = L::sub (r, L::mul (q, L::doubles (halfPi3)));
        const Doubles z = L::mul (r, r);

        // sin r = r + r^3 (s1 + z (s2 + ...)).
        Doubles sinPoly = L::add (L::doubles (s5), L::mul (z, L::doubles (s6)));
        sinPoly = L::add (L::doubles (s4), L::mul (z, sinPoly));
        sinPoly = L::add (L::doubles (s3), L::mul (z, sinPoly));
        sinPoly = L::add (L::doubles (s2), L::mul (z, sinPoly));
        const Doubles sinR = L::add (r, L::mul (L::mul (z, r), L::add (L::doubles (s1), L::mul (z, sinPoly))));

        // cos r = w + ((1 - w) - z/2 + z^2 (c1 + z (c2 + ...))) with w = 1 - z/2, so the large term
        // is added last.
        Doubles cosPoly = L::add (L::doubles (c5), L::mul (z, L::doubles (c6)));
        cosPoly = L::add (L::doubles (c4), L::mul (z, cosPoly));
        cosPoly = L::add (L::doubles (c3), L::mul (z, cosPoly));
        cosPoly = L::add (L::doubles (c2), L::mul (z, cosPoly));
        cosPoly = L::add (L::doubles (c1), L::mul (z, cosPoly));
        const Doubles halfZ = L::mul (L::doubles (0.5), z);
        const Doubles w = L::sub (L::doubles (1.0), halfZ);
        const Doubles cosR = L::add (w, L::add (L::sub (L::sub (L::doubles (1.0), w), halfZ), L::mul (L::mul (z, z), cosPoly)));

        // Quadrants 1 and 3 take the cosine, 2 and 3 the negated value; 4 is 0 again.
        const auto odd = L::either (L::equal (q, L::doubles (1.0)), L::equal (q, L::doubles (3.0)));
        const auto negated = L::either (L::equal (q, L::doubles (2.0)), L::equal (q, L::doubles (3.0)));
        return L::negateWhere (negated, L::select (odd, cosR, sinR));
    }

    // Writes the values for phases[0 .. L::doubleWidth - 1] to out and returns one bit per lane
    // (lane 0 lowest) for the values the caller must work out with std::sin instead.
    template <typename L>
    [[gnu::always_inline]] inline unsigned render (const float* phases, float amplitude, float* out) noexcept
    {
        using Doubles = typename L::Doubles;

        const auto phaseGroup = L::loadGroup (phases);
        const Doubles x = L::mul (L::doubles (twoPi), L::widen (phaseGroup));
        const Doubles v = L::mul (L::doubles (static_cast<double> (amplitude)), sin<L> (x));

        const Doubles margin = L::mul (L::abs (v), L::doubles (acceptance));
        L::storeGroup (out, L::narrow (v));

        const unsigned nearBoundary = L::lanesDiffering (L::narrow (L::sub (v, margin)), L::narrow (L::add (v, margin)));
        const unsigned outsideRange = L::lanesNotBetween (phaseGroup, 0.0f, 1.0f);
        return nearBoundary | outsideRange;
    }
}
