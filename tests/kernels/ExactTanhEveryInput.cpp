// Checks ExactTanh against its reference (the classic tanhf written out plainly) for every one of the
// 2^32 float bit patterns, on every kernel path this processor offers, comparing all bits of the
// results (NaNs included). Where the C library's tanhf is that classic one (glibc on x86-64) the
// reference itself is checked against std::tanh (float) for every input as well. The whole check runs
// with the default floating-point settings and again with denormals flushed to zero, as the
// plug-in's processBlock sets them (x86-64: flush-to-zero and denormals-are-zero; arm64: FZ).
//
// Prints what it checked, the mismatches (the first few of them in full) and the time taken; exits
// with 1 if any result differs.
#include "kernels/ExactTanh.h"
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
    // glibc's tanhf on x86-64 is the classic one the reference writes out; other libraries' may
    // differ from it in the last bit, and are not what the kernels reproduce.
#if defined(__x86_64__) && defined(__GLIBC__)
    constexpr bool libraryIsTheReference = true;
#else
    constexpr bool libraryIsTheReference = false;
#endif

    struct Mode
    {
        const char* name;
        bool denormalsFlushed;
    };

    // Returns the number of mismatches over all paths. A stride above 1 checks only every
    // stride-th bit pattern: a quick run of the same check.
    std::uint64_t checkEveryInput (const Mode& mode, std::uint32_t stride)
    {
#if ZINTRA_CAN_FLUSH_DENORMALS
        std::optional<testing_support::DenormalsFlushed> flushed;
        if (mode.denormalsFlushed)
            flushed.emplace();
#endif
        const std::uint64_t inputCount = ((1ull << 32) + stride - 1) / stride;
        constexpr std::uint32_t blockSize = 1u << 16;
        std::vector<float> in (blockSize), expected (blockSize), actual (blockSize);
        std::uint64_t mismatches[std::size (allKernelPaths)] {};
        std::uint64_t libraryMismatches = 0;
        const auto start = std::chrono::steady_clock::now();

        for (std::uint64_t base = 0; base < inputCount; base += blockSize)
        {
            const auto length = static_cast<std::uint32_t> (inputCount - base < blockSize ? inputCount - base : blockSize);
            for (std::uint32_t i = 0; i < length; ++i)
            {
                in[i] = floatFrom (static_cast<std::uint32_t> ((base + i) * stride));
                expected[i] = ExactTanh::reference (in[i]);
            }

            if (libraryIsTheReference)
                for (std::uint32_t i = 0; i < length; ++i)
                    if (bitsOf (std::tanh (in[i])) != bitsOf (expected[i]) && libraryMismatches++ < 10)
                        std::printf ("  MISMATCH reference: tanh(%a) [0x%08x] gave 0x%08x, tanhf gives 0x%08x\n",
                                     static_cast<double> (in[i]), bitsOf (in[i]), bitsOf (expected[i]), bitsOf (std::tanh (in[i])));

            for (const auto path : allKernelPaths)
            {
                if (! isAvailable (path))
                    continue;

                ExactTanh::runOn (path, in.data(), actual.data(), static_cast<int> (length));

                auto& count = mismatches[static_cast<int> (path)];
                for (std::uint32_t i = 0; i < length; ++i)
                    if (bitsOf (actual[i]) != bitsOf (expected[i]) && count++ < 10)
                        std::printf ("  MISMATCH %s: tanh(%a) [0x%08x] gave 0x%08x, the reference gives 0x%08x\n", nameOf (path),
                                     static_cast<double> (in[i]), bitsOf (in[i]), bitsOf (actual[i]), bitsOf (expected[i]));
            }
        }

        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

        std::uint64_t total = libraryMismatches;
        std::printf ("%s: %llu of the 4294967296 float bit patterns, %.1f s\n", mode.name,
                     static_cast<unsigned long long> (inputCount), seconds.count());
        if (libraryIsTheReference)
            std::printf ("  the reference against std::tanh (float): %llu mismatches\n", static_cast<unsigned long long> (libraryMismatches));
        for (const auto path : allKernelPaths)
        {
            if (! isAvailable (path))
            {
                std::printf ("  %-6s not available on this processor\n", nameOf (path));
                continue;
            }
            const auto count = mismatches[static_cast<int> (path)];
            std::printf ("  %-6s %llu mismatches\n", nameOf (path), static_cast<unsigned long long> (count));
            total += count;
        }
        return total;
    }
}

// Usage: zintra_exact_tanh_every_input [stride], stride 1 (every input) when not given.
int main (int argc, char** argv)
{
    const auto stride = argc > 1 ? static_cast<std::uint32_t> (std::strtoul (argv[1], nullptr, 10)) : 1u;
    if (stride == 0)
    {
        std::fprintf (stderr, "usage: %s [stride >= 1]\n", argv[0]);
        return 2;
    }

    std::printf ("ExactTanh against its reference, every input, every path%s\n",
                 libraryIsTheReference ? "; the reference against std::tanh (float)" : "");

    std::uint64_t mismatches = checkEveryInput ({ "default floating-point settings", false }, stride);
#if ZINTRA_CAN_FLUSH_DENORMALS
    mismatches += checkEveryInput ({ "denormals flushed to zero", true }, stride);
#endif

    std::printf (mismatches == 0 ? "PASS\n" : "FAIL\n");
    return mismatches == 0 ? 0 : 1;
}
