#pragma once

#include "kernels/KernelPath.h"

#include <cstdint>
#include <cstring>

#if ZINTRA_X86_KERNELS
#include <xmmintrin.h>
#endif

// Whether the tests can set the processor's flush-to-zero mode, as processBlock does.
#if ZINTRA_X86_KERNELS || ZINTRA_NEON_KERNELS
#define ZINTRA_CAN_FLUSH_DENORMALS 1
#else
#define ZINTRA_CAN_FLUSH_DENORMALS 0
#endif

// What the kernel tests and the exhaustive proofs share: a float's bits, and the processor's
// flush-to-zero mode.
namespace testing_support
{
    inline std::uint32_t bitsOf (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }

    inline float floatFrom (std::uint32_t bits)
    {
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }

#if ZINTRA_X86_KERNELS
    // MXCSR's flush-to-zero and denormals-are-zero bits, as processBlock sets them.
    constexpr unsigned flushDenormalsBits = 0x8040u;

    // Sets them for its lifetime.
    struct DenormalsFlushed
    {
        DenormalsFlushed() { _mm_setcsr (saved | flushDenormalsBits); }
        ~DenormalsFlushed() { _mm_setcsr (saved); }
        const unsigned saved = _mm_getcsr();
    };
#elif ZINTRA_NEON_KERNELS
    // FPCR's flush-to-zero bit, which on arm64 flushes denormal inputs and results alike.
    constexpr std::uint64_t flushToZeroBit = 1u << 24;

    struct DenormalsFlushed
    {
        DenormalsFlushed() { setFpcr (saved | flushToZeroBit); }
        ~DenormalsFlushed() { setFpcr (saved); }

        static std::uint64_t fpcr()
        {
            std::uint64_t value;
            asm volatile("mrs %0, fpcr"
                         : "=r"(value));
            return value;
        }
        static void setFpcr (std::uint64_t value) { asm volatile("msr fpcr, %0"
                                                                 :
                                                                 : "r"(value)); }

        const std::uint64_t saved = fpcr();
    };
#endif
}
