#pragma once

#include "kernels/KernelPath.h"

// The vector kernels, one per path, each built in its own file: Sse2Kernels.cpp for the x86-64
// baseline, Avx2Kernels.cpp for processors with AVX2, NeonKernels.cpp for arm64. Reached through
// ExactTanh and ExactSine, which call the AVX2 ones only where the processor has AVX2.
namespace LaneKernels
{
#if ZINTRA_X86_KERNELS
    void tanhSse2 (const float* in, float* out, int count) noexcept;
    void tanhAvx2 (const float* in, float* out, int count) noexcept;

    // Return how many values were taken from ExactSine::oscillatorValue.
    int sineSse2 (const float* phases, float amplitude, float* out, int count) noexcept;
    int sineAvx2 (const float* phases, float amplitude, float* out, int count) noexcept;

    void saturateSse2 (const float* wet, const float* drive, const float* normaliser, const float* mix, float* samples, int count) noexcept;
    void saturateAvx2 (const float* wet, const float* drive, const float* normaliser, const float* mix, float* samples, int count) noexcept;
#endif

#if ZINTRA_NEON_KERNELS
    void tanhNeon (const float* in, float* out, int count) noexcept;
    int sineNeon (const float* phases, float amplitude, float* out, int count) noexcept;
    void saturateNeon (const float* wet, const float* drive, const float* normaliser, const float* mix, float* samples, int count) noexcept;
#endif
}
