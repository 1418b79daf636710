/*
 * Sends a run of samples to one of several saturation kernels through a table of function pointers
 * with one entry per path. The usual entry point calls the pointer picked at load time, while
 * runOn looks its path up in the table on each call.
 */
#include "kernels/Saturation.h"

#include "kernels/lanes/LaneKernels.h"
#include "kernels/lanes/LaneRuns.h"
#include "kernels/lanes/ScalarLanes.h"

namespace
{
    using Kernel = void (*) (const float*, const float*, const float*, const float*, float*, int) noexcept;

    // ScalarLanes has one lane, so the full-vector loop takes every value and the padded tail is
    // never reached.
    void runScalar (const float* wet, const float* drive, const float* normaliser, const float* mix, float* samples, int count) noexcept
    {
        LaneRuns::saturate<ScalarLanes> (wet, drive, normaliser, mix, samples, count);
    }

    // The order is scalar, SSE2, AVX2, NEON. A path not built here holds runScalar, so no entry is
    // null.
    constexpr KernelsByPath<Kernel> kernels
    {
        runScalar,
#if ZINTRA_X86_KERNELS
            LaneKernels::saturateSse2,
            LaneKernels::saturateAvx2,
#else
            runScalar,
            runScalar,
#endif
#if ZINTRA_NEON_KERNELS
            LaneKernels::saturateNeon,
#else
            runScalar,
#endif
    };

    // Chosen once, when the program or plug-in is loaded, so a run costs one indirect call.
    const Kernel widestKernel = kernels.widest();
}

void Saturation::run (const float* wet, const float* drive, const float* normaliser, const float* mix, float* samples, int count) noexcept
{
    widestKernel (wet, drive, normaliser, mix, samples, count);
}

void Saturation::runOn (KernelPath path, const float* wet, const float* drive, const float* normaliser, const float* mix, float* samples,
                        int count) noexcept
{
    kernels.on (path) (wet, drive, normaliser, mix, samples, count);
}
