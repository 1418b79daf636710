#include "effects/FastSine.h"

#include "effects/lanes/LaneKernels.h"
#include "effects/lanes/LaneRuns.h"
#include "effects/lanes/ScalarLanes.h"

#include <cmath>

namespace
{
    using Kernel = int (*) (const float*, float, float*, int) noexcept;

    int runScalar (const float* phases, float amplitude, float* out, int count) noexcept
    {
        return LaneRuns::sine<ScalarLanes> (phases, amplitude, out, count);
    }

    // Every value exact: for an infinite or NaN amplitude, whose products (infinities and NaNs) the
    // rounding test is not meant for.
    int runExact (const float* phases, float amplitude, float* out, int count) noexcept
    {
        for (int n = 0; n < count; ++n)
            out[n] = FastSine::exactValue (phases[n], amplitude);
        return count > 0 ? count : 0;
    }

    Kernel kernelFor (KernelPath path) noexcept
    {
        if (! isAvailable (path))
            return runScalar;

        switch (path)
        {
#if ZINTRA_X86_KERNELS
            case KernelPath::sse2: return LaneKernels::sineSse2;
            case KernelPath::avx2: return LaneKernels::sineAvx2;
#endif
            default: return runScalar;
        }
    }

    // Chosen once, when the program or plug-in is loaded, so a run costs one indirect call.
    const Kernel widestKernel = kernelFor (widestAvailablePath());

    int runWith (Kernel kernel, const float* phases, float amplitude, float* out, int count) noexcept
    {
        return std::isfinite (amplitude) ? kernel (phases, amplitude, out, count)
                                         : runExact (phases, amplitude, out, count);
    }
}

float FastSine::exactValue (float phase, float amplitude) noexcept
{
    const double twoPi = 6.28318530718;
    return static_cast<float> (static_cast<double> (amplitude) * std::sin (twoPi * static_cast<double> (phase)));
}

int FastSine::run (const float* phases, float amplitude, float* out, int count) noexcept
{
    return runWith (widestKernel, phases, amplitude, out, count);
}

int FastSine::runOn (KernelPath path, const float* phases, float amplitude, float* out, int count) noexcept
{
    return runWith (kernelFor (path), phases, amplitude, out, count);
}
