// ExactSine must give, bit for bit, the oscillator's expression amplitude * sin(6.28318530718 * phase)
// in double rounded to float, on every path; tests/kernels/ExactSineEveryPhase checks every phase in [0, 1) at
// the chain's amplitude, these tests a spread of a few million phases and the edges, in and out of
// range, at ordinary and extreme amplitudes.
#include "support/FloatBits.h"
#include "kernels/ExactSine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using testing_support::bitsOf;
using testing_support::floatFrom;
#if ZINTRA_CAN_FLUSH_DENORMALS
using testing_support::DenormalsFlushed;
#endif

namespace
{
    float oscillatorValue (float phase, float amplitude)
    {
        return static_cast<float> (static_cast<double> (amplitude) * std::sin (6.28318530718 * static_cast<double> (phase)));
    }

    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr float largest = std::numeric_limits<float>::max();

    // Every 257th float of [0, 1).
    std::vector<float> spreadPhases()
    {
        std::vector<float> phases;
        for (std::uint32_t bits = 0; bits < 0x3f800000u; bits += 257)
            phases.push_back (floatFrom (bits));
        return phases;
    }

    // Phases around the ends of [0, 1), the quadrant boundaries and the sine's zero near 0.5, and
    // phases outside the range, which go to std::sin.
    std::vector<float> edgePhases()
    {
        std::vector<float> phases;
        for (const float centre : { 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f })
            for (int offset = -16; offset <= 16; ++offset)
                phases.push_back (floatFrom (bitsOf (centre) + static_cast<std::uint32_t> (offset)));

        for (const std::uint32_t bits : { 0x00000000u, 0x80000000u, 0x00000001u, 0x80000001u, 0x007fffffu, 0x00800000u,
                                          0x7f800001u, 0x7fc00000u, 0xffc00000u })
            phases.push_back (floatFrom (bits));

        for (const float phase : { 1.0e-30f, 0.999f, -1.0e-30f, -0.25f, -1.0f, 1.5f, 2.0f, 1.0e30f, largest, -largest, infinity, -infinity })
            phases.push_back (phase);

        return phases;
    }

    // A NaN phase with a NaN amplitude multiplies two NaNs, and which of them comes out is the
    // compiler's choice of operand order (arm64 keeps the first operand's): any NaN is right there.
    bool eitherNaNWillDo (float phase, float amplitude, float actual, float expected)
    {
        return std::isnan (phase) && std::isnan (amplitude) && std::isnan (actual) && std::isnan (expected);
    }

    // Returns how many values, summed over the paths, came from std::sin.
    int expectEveryPathMatches (const std::vector<float>& phases, float amplitude)
    {
        std::vector<float> expected;
        for (const float phase : phases)
            expected.push_back (oscillatorValue (phase, amplitude));

        int exactCount = 0;
        for (const auto path : allKernelPaths)
        {
            if (! isAvailable (path))
                continue;

            SCOPED_TRACE (testing::Message() << nameOf (path) << ", amplitude " << amplitude);
            std::vector<float> actual (phases.size());
            exactCount += ExactSine::runOn (path, phases.data(), amplitude, actual.data(), static_cast<int> (phases.size()));

            std::size_t mismatches = 0;
            for (std::size_t i = 0; i < phases.size(); ++i)
                if (bitsOf (actual[i]) != bitsOf (expected[i]) && ! eitherNaNWillDo (phases[i], amplitude, actual[i], expected[i]) && mismatches++ == 0)
                    ADD_FAILURE() << std::hexfloat << "first mismatch: phase " << phases[i] << " gave " << actual[i]
                                  << ", expected " << expected[i];
            EXPECT_EQ (mismatches, 0u);
        }
        return exactCount;
    }

}

// 1 is the amplitude of both oscillators in the chain; at 0.3 the product with it rounds.
TEST (ExactSine, EveryPathMatchesOverSampledPhases)
{
    const auto phases = spreadPhases();
    for (const float amplitude : { 1.0f, 0.3f })
        expectEveryPathMatches (phases, amplitude);
}

TEST (ExactSine, EveryPathMatchesAtEdgePhasesAndAmplitudes)
{
    const auto phases = edgePhases();
    const float denormal = 1.0e-40f;

    for (const float amplitude : { 1.0f, 0.3f, -2.5f, 0.0f, -0.0f, denormal, largest, -largest, infinity, -infinity,
                                   std::numeric_limits<float>::quiet_NaN() })
        expectEveryPathMatches (phases, amplitude);
}

TEST (ExactSine, EveryPathMatchesWithDenormalsFlushed)
{
#if ZINTRA_CAN_FLUSH_DENORMALS
    auto phases = spreadPhases();
    const auto edges = edgePhases();
    phases.insert (phases.end(), edges.begin(), edges.end());

    DenormalsFlushed flushed;
    for (const float amplitude : { 1.0f, 0.3f, 1.0e-40f })
        expectEveryPathMatches (phases, amplitude);
#else
    GTEST_SKIP() << "no flush mode is known for this processor";
#endif
}

// What the fast sine cannot decide comes from std::sin, and the count says how many did.
TEST (ExactSine, PhasesOutOfRangeAndNonFiniteAmplitudesAllComeFromStdSin)
{
    const std::vector<float> outside { -0.25f, 1.0f, 7.0f, infinity, std::numeric_limits<float>::quiet_NaN() };
    const std::vector<float> inside { 0.1f, 0.2f, 0.3f, 0.4f, 0.6f };
    const int paths = [] { int n = 0; for (const auto path : allKernelPaths) n += isAvailable (path) ? 1 : 0; return n; }();

    EXPECT_EQ (expectEveryPathMatches (outside, 1.0f), paths * (int) outside.size());
    EXPECT_EQ (expectEveryPathMatches (inside, infinity), paths * (int) inside.size());
    EXPECT_EQ (expectEveryPathMatches (inside, 1.0f), 0);
}

// Lengths that end inside a group exercise the padded last group; the run must stop at count.
TEST (ExactSine, RunsOfEveryLength)
{
    constexpr float sentinel = 12345.0f;

    for (int count = 0; count <= 11; ++count)
    {
        std::vector<float> phases;
        for (int i = 0; i < count; ++i)
            phases.push_back (0.0931f * static_cast<float> (i));
        if (count > 3)
            phases[2] = 1.5f; // one value from std::sin inside the run

        auto check = [&] (const std::vector<float>& values, const char* how) {
            SCOPED_TRACE (testing::Message() << how << ", count " << count);
            for (int i = 0; i < count; ++i)
                EXPECT_EQ (bitsOf (values[(size_t) i]), bitsOf (oscillatorValue (phases[(size_t) i], 0.7f))) << "at " << i;
            EXPECT_EQ (values[(size_t) count], sentinel) << "written past the end";
        };

        std::vector<float> values (phases.size() + 1, sentinel);
        ExactSine::run (phases.data(), 0.7f, values.data(), count);
        check (values, "widest path");

        for (const auto path : allKernelPaths)
        {
            if (! isAvailable (path))
                continue;

            std::vector<float> pathValues (phases.size() + 1, sentinel);
            ExactSine::runOn (path, phases.data(), 0.7f, pathValues.data(), count);
            check (pathValues, nameOf (path));
        }
    }
}
