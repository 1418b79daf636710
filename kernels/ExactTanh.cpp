#include "effects/FastTanh.h"

#include "effects/lanes/LaneKernels.h"
#include "effects/lanes/LaneRuns.h"
#include "effects/lanes/ScalarLanes.h"

namespace
{
    using Kernel = void (*) (const float*, float*, int) noexcept;

    void runScalar (const float* in, float* out, int count) noexcept
    {
        LaneRuns::tanh<ScalarLanes> (in, out, count);
    }

    Kernel kernelFor (KernelPath path) noexcept
    {
        if (! isAvailable (path))
            return runScalar;

        switch (path)
        {
#if ZINTRA_X86_KERNELS
            case KernelPath::sse2: return LaneKernels::tanhSse2;
            case KernelPath::avx2: return LaneKernels::tanhAvx2;
#endif
            default: return runScalar;
        }
    }

    // Chosen once, when the program or plug-in is loaded, so a run costs one indirect call.
    const Kernel widestKernel = kernelFor (widestAvailablePath());
}

void FastTanh::run (const float* in, float* out, int count) noexcept
{
    widestKernel (in, out, count);
}

void FastTanh::runOn (KernelPath path, const float* in, float* out, int count) noexcept
{
    kernelFor (path) (in, out, count);
}
