#pragma once

#include "kernels/KernelPath.h"

// The processor's saturation stage and dry/wet mix over a run of samples of one channel, in place:
//
//   samples[n] = samples[n] * (1 - mix[n]) + s * mix[n], with
//   s = wet[n] when drive[n] == 0, else tanh (drive[n] * wet[n]) / normaliser[n],
//
// each operation a float operation in that order (tanh(d·y) / tanh(d) tends to y as the drive d
// tends to 0; at exactly 0, only while the LFO sits at zero, that limit is the answer rather than
// 0 / 0), the tanh ExactTanh's (the classic tanhf), the
// comparison a float comparison (so a denormal drive counts as 0 where the processor reads
// denormals as zero). One pass of vector lanes on the widest path the processor offers, every path
// giving the same bits: the tanh is proven for every input (tests/kernels/ExactTanhEveryInput.cpp),
// and the other operations are single IEEE operations, the same in every lane.
//
// Uses no allocation, lock or system call, so it may run on the audio thread.
namespace Saturation
{
    void run (const float* wet, const float* drive, const float* normaliser, const float* mix, float* samples, int count) noexcept;

    // The same on the given path; a path the processor lacks runs as the scalar one.
    void runOn (KernelPath path, const float* wet, const float* drive, const float* normaliser, const float* mix, float* samples,
                int count) noexcept;
}
