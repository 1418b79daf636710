#include "kernels/KernelPath.h"

bool isAvailable (KernelPath path) noexcept
{
    switch (path)
    {
        case KernelPath::scalar:
            return true;

        case KernelPath::sse2:
            return ZINTRA_X86_KERNELS != 0;

        case KernelPath::avx2:
#if ZINTRA_X86_KERNELS
            // Reads the processor's feature bits, which the compiler's runtime gathers once at load
            // (and which include the system's support for the wide registers); the init call makes
            // the answer right even when asked before that runtime's own start-up code has run.
            __builtin_cpu_init();
            return __builtin_cpu_supports ("avx2");
#else
            return false;
#endif

        case KernelPath::neon:
            return ZINTRA_NEON_KERNELS != 0;
    }
    return false;
}

KernelPath widestAvailablePath() noexcept
{
    if (isAvailable (KernelPath::avx2))
        return KernelPath::avx2;
    if (isAvailable (KernelPath::sse2))
        return KernelPath::sse2;
    if (isAvailable (KernelPath::neon))
        return KernelPath::neon;
    return KernelPath::scalar;
}

const char* nameOf (KernelPath path) noexcept
{
    switch (path)
    {
        case KernelPath::scalar: return "scalar";
        case KernelPath::sse2: return "sse2";
        case KernelPath::avx2: return "avx2";
        case KernelPath::neon: return "neon";
    }
    return "unknown";
}
