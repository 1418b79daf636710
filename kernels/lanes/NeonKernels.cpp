/*
 * Instantiates the LaneRuns templates with NeonLanes to make the arm64 kernels, four floats or two
 * doubles at a time; without ZINTRA_NEON_KERNELS it defines nothing.
 */
#include "kernels/lanes/LaneKernels.h"

#if ZINTRA_NEON_KERNELS

#include "kernels/lanes/LaneRuns.h"
#include "kernels/lanes/NeonLanes.h"

void LaneKernels::tanhNeon (const float* in, float* out, int count) noexcept
{
    LaneRuns::tanh<NeonLanes> (in, out, count);
}

void LaneKernels::saturateNeon (const float* wet, const float* drive, const float* normaliser, const float* mix, float* samples,
                                int count) noexcept
{
    LaneRuns::saturate<NeonLanes> (wet, drive, normaliser, mix, samples, count);
}

int LaneKernels::sineNeon (const float* phases, float amplitude, float* out, int count) noexcept
{
    return LaneRuns::sine<NeonLanes> (phases, amplitude, out, count);
}

#endif
