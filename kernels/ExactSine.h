#pragma once

#include "effects/KernelPath.h"

// The sine oscillator's values over arrays of phases, without a library call per value except in
// rare cases: the result is, bit for bit, what exactValue gives. A faster sine in double decides
// each value unless its double lies too near a float rounding boundary to be sure of the rounding,
// or the phase lies outside (0, 1); those values come from exactValue itself (see
// lanes/SineLanes.h). tools/proofs/SineProof.cpp checks every float phase in [0, 1) on every path.
//
// Uses no allocation, lock or system call, so it may run on the audio thread.
namespace FastSine
{
    // amplitude * sin(6.28318530718 * phase), in double precision with the C library's sin,
    // rounded to float: the value of Sine for a phase, by definition.
    float exactValue (float phase, float amplitude) noexcept;

    // out[n] = exactValue (phases[n], amplitude) for n = 0 .. count - 1, on the widest path the
    // processor offers. phases and out must not overlap. Returns how many of the values had to
    // come from exactValue.
    int run (const float* phases, float amplitude, float* out, int count) noexcept;

    // The same on the given path; a path the processor lacks runs as the scalar one.
    int runOn (KernelPath path, const float* phases, float amplitude, float* out, int count) noexcept;
}
