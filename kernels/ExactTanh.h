#pragma once

#include "kernels/KernelPath.h"

// tanh over arrays of floats, without a library call per value: for every float, NaNs included, the
// result has exactly the bits of `reference`, the classic single-precision tanh built on expm1
// (fdlibm's tanhf), written out plainly in ExactTanhReference.cpp. That is also what std::tanh (float)
// gives with glibc on x86-64, the system the plug-in is built and checked on; other systems' tanhf
// may differ from it in the last bit, so the plug-in does not call theirs.
// tests/kernels/ExactTanhEveryInput.cpp checks every one of the 2^32 inputs on every path.
//
// Uses no allocation, lock or system call, so it may run on the audio thread.
namespace ExactTanh
{
    // The classic tanhf, one float at a time: the definition every path reproduces, bit for bit.
    float reference (float x) noexcept;

    // out[n] = reference (in[n]) for n = 0 .. count - 1, on the widest path the processor offers.
    // in and out may be the same array, but must not otherwise overlap.
    void run (const float* in, float* out, int count) noexcept;

    // The same on the given path; a path the processor lacks runs as the scalar one.
    void runOn (KernelPath path, const float* in, float* out, int count) noexcept;
}
