#include "kernels/ExactSine.h"

#include "kernels/lanes/LaneKernels.h"
#include "kernels/lanes/LaneRuns.h"
#include "kernels/lanes/ScalarLanes.h"

#include <cmath>

namespace
{
    using Kernel = int (*) (const float*, float, float*, int) noexcept;

    int runScalar (const float* phases, float amplitude, float* out, int count) noexcept
    {
        return LaneRuns::sine<ScalarLanes> (phases, amplitude, out, count);
    }

    // Every value from the expression itself: for an infinite or NaN amplitude, whose products
    // (infinities and NaNs) the rounding test is not meant for.
    int runExact (const float* phases, float amplitude, float* out, int count) noexcept
    {
        for (int n = 0; n < count; ++n)
            out[n] = ExactSine::oscillatorValue (phases[n], amplitude);
        return count > 0 ? count : 0;
    }

    constexpr KernelsByPath<Kernel> kernels
    {
        runScalar,
#if ZINTRA_X86_KERNELS
            LaneKernels::sineSse2,
            LaneKernels::sineAvx2,
#else
            runScalar,
            runScalar,
#endif
#if ZINTRA_NEON_KERNELS
            LaneKernels::sineNeon,
#else
            runScalar,
#endif
    };

    // Chosen once, when the program or plug-in is loaded, so a run costs one indirect call.
    const Kernel widestKernel = kernels.widest();

    int runWith (Kernel kernel, const float* phases, float amplitude, float* out, int count) noexcept
    {
        return std::isfinite (amplitude) ? kernel (phases, amplitude, out, count)
                                         : runExact (phases, amplitude, out, count);
    }
}

int ExactSine::run (const float* phases, float amplitude, float* out, int count) noexcept
{
    return runWith (widestKernel, phases, amplitude, out, count);
}

int ExactSine::runOn (KernelPath path, const float* phases, float amplitude, float* out, int count) noexcept
{
    return runWith (kernels.on (path), phases, amplitude, out, count);
}
