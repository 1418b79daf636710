#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// One value at a time, in plain C++: the lane type the kernels use where there are no vector
// instructions, and the one that shows what each operation means. Sse2Lanes and Avx2Lanes offer the
// same operations on several values at once, with the same IEEE results lane by lane.
//
//   Floats, Ints   floats and 32-bit integers, one per lane
//   Mask           per-lane truth of a comparison of Ints
//   Doubles        doubles, one per lane of the sine kernel
//   DoubleMask     per-lane truth of a comparison of Doubles
//   FloatGroup     as many floats as Doubles holds doubles: the sine kernel's inputs and outputs
struct ScalarLanes
{
    using Floats = float;
    using Ints = std::int32_t;
    using Mask = bool;
    using Doubles = double;
    using DoubleMask = bool;
    using FloatGroup = float;

    static constexpr int floatWidth = 1;
    static constexpr int doubleWidth = 1;

    // Floats
    static Floats floats (float value) noexcept { return value; }
    static Floats load (const float* source) noexcept { return *source; }
    static void store (float* target, Floats value) noexcept { *target = value; }
    static Floats add (Floats a, Floats b) noexcept { return a + b; }
    static Floats sub (Floats a, Floats b) noexcept { return a - b; }
    static Floats mul (Floats a, Floats b) noexcept { return a * b; }
    static Floats div (Floats a, Floats b) noexcept { return a / b; }
    static Floats select (Mask m, Floats a, Floats b) noexcept { return m ? a : b; }
    // A float comparison, as the processor makes it (so with denormals-are-zero a denormal equals 0).
    static Mask equalFloats (Floats a, Floats b) noexcept { return a == b; }

    // Ints, and the bits of Floats as Ints. Sums and shifts wrap as the vector instructions do.
    static Ints ints (std::int32_t value) noexcept { return value; }
    static Ints bitsOf (Floats value) noexcept
    {
        Ints bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }
    static Floats fromBits (Ints bits) noexcept
    {
        Floats value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }
    static Ints bitAnd (Ints a, Ints b) noexcept { return a & b; }
    static Ints bitOr (Ints a, Ints b) noexcept { return a | b; }
    static Ints bitXor (Ints a, Ints b) noexcept { return a ^ b; }
    static Ints addInts (Ints a, Ints b) noexcept { return wrap (unsigned (a) + unsigned (b)); }
    static Ints subInts (Ints a, Ints b) noexcept { return wrap (unsigned (a) - unsigned (b)); }
    // a << 23: an integer moved to the exponent field of a float's bits.
    static Ints toExponentField (Ints a) noexcept { return wrap (unsigned (a) << 23); }
    static Mask greater (Ints a, Ints b) noexcept { return a > b; }
    static Mask equal (Ints a, Ints b) noexcept { return a == b; }
    static Mask both (Mask a, Mask b) noexcept { return a && b; }
    static Mask either (Mask a, Mask b) noexcept { return a || b; }
    static Ints select (Mask m, Ints a, Ints b) noexcept { return m ? a : b; }

    // Toward zero, for values well inside the 32-bit range (the kernels pass no others).
    static Ints truncate (Floats value) noexcept { return static_cast<Ints> (value); }
    static Floats toFloats (Ints value) noexcept { return static_cast<Floats> (value); }

    // Doubles
    static Doubles doubles (double value) noexcept { return value; }
    static Doubles add (Doubles a, Doubles b) noexcept { return a + b; }
    static Doubles sub (Doubles a, Doubles b) noexcept { return a - b; }
    static Doubles mul (Doubles a, Doubles b) noexcept { return a * b; }
    static Doubles abs (Doubles a) noexcept { return std::fabs (a); }
    static DoubleMask equal (Doubles a, Doubles b) noexcept { return a == b; }
    static Doubles select (DoubleMask m, Doubles a, Doubles b) noexcept { return m ? a : b; }
    static Doubles negateWhere (DoubleMask m, Doubles a) noexcept { return m ? -a : a; }

    // FloatGroup: the floats that widen into one Doubles, and back.
    static FloatGroup loadGroup (const float* source) noexcept { return *source; }
    static void storeGroup (float* target, FloatGroup values) noexcept { *target = values; }
    static Doubles widen (FloatGroup values) noexcept { return static_cast<double> (values); }
    static FloatGroup narrow (Doubles values) noexcept { return static_cast<float> (values); }

    // One bit per lane, lane 0 lowest: lanes whose floats differ in any bit, and lanes whose value is
    // not strictly between low and high (NaN included).
    static unsigned lanesDiffering (FloatGroup a, FloatGroup b) noexcept
    {
        return bitsOf (a) != bitsOf (b) ? 1u : 0u;
    }

    static unsigned lanesNotBetween (FloatGroup values, float low, float high) noexcept
    {
        return low < values && values < high ? 0u : 1u;
    }

private:
    static Ints wrap (unsigned bits) noexcept { return static_cast<Ints> (bits); }
};
