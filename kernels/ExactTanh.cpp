/*
 * Computes tanh over an array by passing it to one of four kernels, held in a table by path. One
 * entry point uses the pointer picked at load; the other looks up its path on each call.
 */
#include "kernels/ExactTanh.h"

#include "kernels/lanes/LaneKernels.h"
#include "kernels/lanes/LaneRuns.h"
#include "kernels/lanes/ScalarLanes.h"

namespace
{
    using Kernel = void (*) (const float*, float*, int) noexcept;

    void runScalar (const float* in, float* out, int count) noexcept
    {
        LaneRuns::tanh<ScalarLanes> (in, out, count);
    }

    // Entries follow the field order of KernelsByPath: scalar, sse2, avx2, neon. Paths not built
    // hold runScalar, so no entry is null.
    constexpr KernelsByPath<Kernel> kernels
    {
        runScalar,
#if ZINTRA_X86_KERNELS
            LaneKernels::tanhSse2,
            LaneKernels::tanhAvx2,
#else
            runScalar,
            runScalar,
#endif
#if ZINTRA_NEON_KERNELS
            LaneKernels::tanhNeon,
#else
            runScalar,
#endif
    };

    // Chosen once, when the program or plug-in is loaded, so a run costs one indirect call.
    const Kernel widestKernel = kernels.widest();
}

void ExactTanh::run (const float* in, float* out, int count) noexcept
{
    widestKernel (in, out, count);
}

void ExactTanh::runOn (KernelPath path, const float* in, float* out, int count) noexcept
{
    kernels.on (path) (in, out, count);
}
