// Checks FastTanh against std::tanh (float) for every one of the 2^32 float bit patterns, on every
// kernel path this processor offers, comparing all bits of the results (NaNs included). On x86-64
// the whole check runs twice: with the default floating-point settings, and with flush-to-zero and
// denormals-are-zero set, as the plug-in's processBlock sets them.
//
// Prints what it checked, the mismatches (the first few of them in full) and the time taken; exits
// with 1 if any result differs.
#include "support/FloatBits.h"
#include "effects/FastTanh.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#if ZINTRA_X86_KERNELS
#include <xmmintrin.h>
#endif

using testing_support::bitsOf;
using testing_support::floatFrom;

namespace
{
    struct Mode
    {
        const char* name;
        unsigned csrBits; // MXCSR bits set on top of the defaults
    };

    // Returns the number of mismatches over all paths.
    std::uint64_t checkEveryInput (const Mode& mode)
    {
#if ZINTRA_X86_KERNELS
        const unsigned savedCsr = _mm_getcsr();
        _mm_setcsr (savedCsr | mode.csrBits);
#endif
        constexpr std::uint32_t blockSize = 1u << 16;
        std::vector<float> in (blockSize), expected (blockSize), actual (blockSize);
        std::uint64_t mismatches[std::size (allKernelPaths)] {};
        const auto start = std::chrono::steady_clock::now();

        for (std::uint64_t base = 0; base < (1ull << 32); base += blockSize)
        {
            for (std::uint32_t i = 0; i < blockSize; ++i)
            {
                in[i] = floatFrom (static_cast<std::uint32_t> (base + i));
                expected[i] = std::tanh (in[i]);
            }

            for (const auto path : allKernelPaths)
            {
                if (! isAvailable (path))
                    continue;

                FastTanh::runOn (path, in.data(), actual.data(), static_cast<int> (blockSize));

                auto& count = mismatches[static_cast<int> (path)];
                for (std::uint32_t i = 0; i < blockSize; ++i)
                    if (bitsOf (actual[i]) != bitsOf (expected[i]) && count++ < 10)
                        std::printf ("  MISMATCH %s: tanh(%a) [0x%08x] gave 0x%08x, tanhf gives 0x%08x\n", nameOf (path),
                                     static_cast<double> (in[i]), bitsOf (in[i]), bitsOf (actual[i]), bitsOf (expected[i]));
            }
        }

        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
#if ZINTRA_X86_KERNELS
        _mm_setcsr (savedCsr);
#endif

        std::uint64_t total = 0;
        std::printf ("%s: all 4294967296 float bit patterns, %.1f s\n", mode.name, seconds.count());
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

int main()
{
    std::printf ("FastTanh against std::tanh (float), every input, every path\n");

    std::uint64_t mismatches = checkEveryInput ({ "default floating-point settings", 0u });
#if ZINTRA_X86_KERNELS
    mismatches += checkEveryInput ({ "flush-to-zero and denormals-are-zero", testing_support::flushDenormalsBits });
#endif

    std::printf (mismatches == 0 ? "PASS\n" : "FAIL\n");
    return mismatches == 0 ? 0 : 1;
}
