#include "kernels/lanes/LaneKernels.h"

#if ZINTRA_X86_KERNELS

// Every header the region below reads is included here first, outside it: a library function first
// defined inside the region would be compiled for AVX2 and could be the copy the linker keeps for
// the whole program.
#include "kernels/ExactSine.h"

#include <immintrin.h>

#include <cstdint>
#include <limits>

// From here to the end of the file every function, the kernel templates instantiated here included,
// is compiled for AVX2 as if by -mavx2. Not for FMA: the kernels' products and sums must round
// separately, and AVX2 does not imply FMA.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "kernels/lanes/Avx2Lanes.h"
#include "kernels/lanes/LaneRuns.h"

void LaneKernels::tanhAvx2 (const float* in, float* out, int count) noexcept
{
    LaneRuns::tanh<Avx2Lanes> (in, out, count);
}

void LaneKernels::saturateAvx2 (const float* wet, const float* drive, const float* normaliser, const float* mix, float* samples,
                                int count) noexcept
{
    LaneRuns::saturate<Avx2Lanes> (wet, drive, normaliser, mix, samples, count);
}

int LaneKernels::sineAvx2 (const float* phases, float amplitude, float* out, int count) noexcept
{
    return LaneRuns::sine<Avx2Lanes> (phases, amplitude, out, count);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
