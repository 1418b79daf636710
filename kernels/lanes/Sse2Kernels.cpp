/*
 * Instantiates the LaneRuns templates for tanh, saturation and sine with Sse2Lanes; the entry
 * points only forward their arguments, and the sine one hands back its loop's int. Compiled only
 * where ZINTRA_X86_KERNELS is nonzero.
 */
#include "kernels/lanes/LaneKernels.h"

#if ZINTRA_X86_KERNELS

#include "kernels/lanes/LaneRuns.h"
#include "kernels/lanes/Sse2Lanes.h"

void LaneKernels::tanhSse2 (const float* in, float* out, int count) noexcept
{
    LaneRuns::tanh<Sse2Lanes> (in, out, count);
}

void LaneKernels::saturateSse2 (const float* wet, const float* drive, const float* normaliser, const float* mix, float* samples,
                                int count) noexcept
{
    LaneRuns::saturate<Sse2Lanes> (wet, drive, normaliser, mix, samples, count);
}

int LaneKernels::sineSse2 (const float* phases, float amplitude, float* out, int count) noexcept
{
    return LaneRuns::sine<Sse2Lanes> (phases, amplitude, out, count);
}

#endif
