#pragma once

// The ways the exact kernels (ExactTanh, ExactSine) can run: one value at a time in plain C++, or
// several at once with the x86-64 or the arm64 vector instructions. Every path gives the same bits
// for every input; they differ only in speed.

// The vector paths are built with GCC or clang: SSE2 and AVX2 on x86-64, NEON on arm64. Elsewhere
// only the scalar path exists.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZINTRA_X86_KERNELS 1
#else
#define ZINTRA_X86_KERNELS 0
#endif

#if defined(__aarch64__) && defined(__ARM_NEON) && (defined(__GNUC__) || defined(__clang__))
#define ZINTRA_NEON_KERNELS 1
#else
#define ZINTRA_NEON_KERNELS 0
#endif

enum class KernelPath
{
    scalar, // plain C++, any processor
    sse2, // 128-bit vectors, every x86-64 processor
    avx2, // 256-bit vectors, chosen at run time where the processor and the system support them
    neon // 128-bit vectors, every arm64 processor
};

constexpr KernelPath allKernelPaths[] { KernelPath::scalar, KernelPath::sse2, KernelPath::avx2, KernelPath::neon };

bool isAvailable (KernelPath path) noexcept;

// The path the kernels take when none is named: the widest available one.
KernelPath widestAvailablePath() noexcept;

const char* nameOf (KernelPath path) noexcept;

// One kernel per path, and the choice among them: a path the processor lacks runs as the scalar one.
template <typename Kernel>
struct KernelsByPath
{
    Kernel scalar;
    Kernel sse2;
    Kernel avx2;
    Kernel neon;

    Kernel on (KernelPath path) const noexcept
    {
        if (! isAvailable (path))
            return scalar;

        switch (path)
        {
            case KernelPath::sse2: return sse2;
            case KernelPath::avx2: return avx2;
            case KernelPath::neon: return neon;
            case KernelPath::scalar: break;
        }
        return scalar;
    }

    // The one the kernels take when no path is named.
    Kernel widest() const noexcept { return on (widestAvailablePath()); }
};
