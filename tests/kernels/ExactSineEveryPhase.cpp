// Checks ExactSine against the oscillator's own expression, amplitude * sin(6.28318530718 * phase) in
// double with std::sin, rounded to float, for every float phase in [0, 1) (and -0), on every kernel
// path this processor offers, comparing all bits. It does so at the amplitude both oscillators of
// the signal chain use (1: the saturation LFO and the tremolos) and at 0.3, where the product with
// the amplitude rounds. Each is run with the default floating-point settings and again with denormals
// flushed to zero, as the plug-in's processBlock sets them (x86-64 and arm64).
//
// It also measures, over all those phases, how far the kernel's double sine lies from std::sin
// relative to the value, and checks it against the bound the rounding test relies on (see
// kernels/lanes/SineLanes.h).
//
// Prints what it checked, the mismatches, how many values each path took from std::sin and the time
// taken; exits with 1 on any mismatch or if the bound does not hold.
#include "kernels/ExactSine.h"
#include "kernels/lanes/ScalarLanes.h"
#include "kernels/lanes/SineLanes.h"
#include "support/FloatBits.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

using testing_support::bitsOf;
using testing_support::floatFrom;

namespace
{
    // The bound on |kernel sine - std::sin| / |std::sin| that SineLanes.h states.
    constexpr double errorBound = 0x1p-51;

    struct Mode
    {
        const char* name;
        bool denormalsFlushed;
    };

    struct Outcome
    {
        std::uint64_t mismatches = 0;
        double largestError = 0.0;
    };

    // Every float in [0, 1) in bit order, then -0; with a stride above 1, every stride-th of them
    // (a quick run of the same check), then -0.
    std::uint32_t stride = 1;
    std::uint32_t phaseCount = 0x3f800000u + 1;

    float phaseNumber (std::uint32_t index)
    {
        return index + 1 < phaseCount ? floatFrom (index * stride) : -0.0f;
    }

    // measureSine: also compare the kernel's double sine with std::sin (the same at every amplitude).
    Outcome checkEveryPhase (const Mode& mode, float amplitude, bool measureSine)
    {
#if ZINTRA_CAN_FLUSH_DENORMALS
        std::optional<testing_support::DenormalsFlushed> flushed;
        if (mode.denormalsFlushed)
            flushed.emplace();
#endif
        constexpr std::uint32_t blockSize = 1u << 16;
        std::vector<float> phases (blockSize), expected (blockSize), actual (blockSize);
        std::uint64_t mismatches[std::size (allKernelPaths)] {};
        std::uint64_t exactCounts[std::size (allKernelPaths)] {};
        double largestError = 0.0;
        const auto start = std::chrono::steady_clock::now();

        for (std::uint32_t base = 0; base < phaseCount; base += blockSize)
        {
            const std::uint32_t length = phaseCount - base < blockSize ? phaseCount - base : blockSize;

            for (std::uint32_t i = 0; i < length; ++i)
            {
                phases[i] = phaseNumber (base + i);
                expected[i] = ExactSine::oscillatorValue (phases[i], amplitude);

                if (! measureSine)
                    continue;

                // The kernel's own sine beside the library's, for the phases the kernel decides.
                const double x = ExactSine::twoPi * static_cast<double> (phases[i]);
                const double librarySine = std::sin (x);
                if (phases[i] > 0.0f && librarySine != 0.0)
                {
                    const double error = std::fabs (SineLanes::sin<ScalarLanes> (x) - librarySine) / std::fabs (librarySine);
                    largestError = error > largestError ? error : largestError;
                }
            }

            for (const auto path : allKernelPaths)
            {
                if (! isAvailable (path))
                    continue;

                const auto index = static_cast<int> (path);
                exactCounts[index] += static_cast<std::uint64_t> (ExactSine::runOn (path, phases.data(), amplitude, actual.data(), static_cast<int> (length)));

                for (std::uint32_t i = 0; i < length; ++i)
                    if (bitsOf (actual[i]) != bitsOf (expected[i]) && mismatches[index]++ < 10)
                        std::printf ("  MISMATCH %s: phase %a gave %a, expected %a\n", nameOf (path), static_cast<double> (phases[i]),
                                     static_cast<double> (actual[i]), static_cast<double> (expected[i]));
            }
        }

        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

        Outcome outcome;
        outcome.largestError = largestError;
        std::printf ("%s, amplitude %g: %u phases, %.1f s\n", mode.name, static_cast<double> (amplitude), phaseCount, seconds.count());
        if (measureSine)
            std::printf ("  kernel sine within 2^%.2f of std::sin, relative to the value\n", std::log2 (largestError));
        for (const auto path : allKernelPaths)
        {
            if (! isAvailable (path))
            {
                std::printf ("  %-6s not available on this processor\n", nameOf (path));
                continue;
            }
            const auto index = static_cast<int> (path);
            std::printf ("  %-6s %llu mismatches; %llu values from std::sin (1 in %.0f)\n", nameOf (path),
                         static_cast<unsigned long long> (mismatches[index]), static_cast<unsigned long long> (exactCounts[index]),
                         static_cast<double> (phaseCount) / static_cast<double> (exactCounts[index] > 0 ? exactCounts[index] : 1));
            outcome.mismatches += mismatches[index];
        }
        return outcome;
    }
}

// Usage: zintra_exact_sine_every_phase [stride], stride 1 (every phase) when not given.
int main (int argc, char** argv)
{
    stride = argc > 1 ? static_cast<std::uint32_t> (std::strtoul (argv[1], nullptr, 10)) : 1u;
    if (stride == 0)
    {
        std::fprintf (stderr, "usage: %s [stride >= 1]\n", argv[0]);
        return 2;
    }
    phaseCount = (0x3f800000u + stride - 1) / stride + 1;

    std::printf ("ExactSine against amplitude * sin(6.28318530718 * phase), every phase in [0, 1), every path\n");

    std::vector<Mode> modes { { "default floating-point settings", false } };
#if ZINTRA_CAN_FLUSH_DENORMALS
    modes.push_back ({ "denormals flushed to zero", true });
#endif

    std::uint64_t mismatches = 0;
    double largestError = 0.0;
    for (const auto& mode : modes)
    {
        for (const float amplitude : { 1.0f, 0.3f })
        {
            const auto outcome = checkEveryPhase (mode, amplitude, amplitude == 1.0f);
            mismatches += outcome.mismatches;
            largestError = outcome.largestError > largestError ? outcome.largestError : largestError;
        }
    }

    const bool boundHolds = largestError < errorBound;
    std::printf ("largest relative difference of the kernel sine from std::sin: 2^%.2f (bound 2^%.0f: %s)\n",
                 std::log2 (largestError), std::log2 (errorBound), boundHolds ? "holds" : "EXCEEDED");

    const bool pass = mismatches == 0 && boundHolds;
    std::printf (pass ? "PASS\n" : "FAIL\n");
    return pass ? 0 : 1;
}
