#pragma once

#include <emmintrin.h>

// The sine kernel's two tests on a group of floats held in a 128-bit register, for Sse2Lanes (two
// floats, groupLanes 0x3) and Avx2Lanes (four, 0xf). One bit per lane, lane 0 lowest.
//
// The two lane types derive from different instantiations, so the AVX2 build of these functions
// (made inside the AVX2 region of Avx2Kernels.cpp) is never the one the SSE2 kernels link to.
template <unsigned groupLanes>
struct FloatGroupTests
{
    // Lanes whose floats differ in any bit. The bits are compared as integers: a float comparison
    // would, with denormals-are-zero set, call two different denormals equal.
    static unsigned lanesDiffering (__m128 a, __m128 b) noexcept
    {
        const auto same = _mm_cmpeq_epi32 (_mm_castps_si128 (a), _mm_castps_si128 (b));
        return ~unsigned (_mm_movemask_ps (_mm_castsi128_ps (same))) & groupLanes;
    }

    // Lanes whose value is not strictly between low and high, NaN included.
    static unsigned lanesNotBetween (__m128 values, float low, float high) noexcept
    {
        const auto inside = _mm_and_ps (_mm_cmplt_ps (_mm_set1_ps (low), values), _mm_cmplt_ps (values, _mm_set1_ps (high)));
        return ~unsigned (_mm_movemask_ps (inside)) & groupLanes;
    }
};
