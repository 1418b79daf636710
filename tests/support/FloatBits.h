#pragma once

#include "kernels/KernelPath.h"

#include <cstdint>
#include <cstring>

#if ZINTRA_X86_KERNELS
#include <xmmintrin.h>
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
#endif
}
