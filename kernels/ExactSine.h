#pragma once

#include "kernels/KernelPath.h"

#include <cmath>

// The sine oscillator's values over arrays of phases, without a library call per value except in
// rare cases: the result is, bit for bit, what oscillatorValue gives. A faster sine in double
// decides each value unless its double lies too near a float rounding boundary to be sure of the
// rounding, or the phase lies outside (0, 1); those values come from oscillatorValue itself (see
// lanes/SineLanes.h). tests/kernels/ExactSineEveryPhase.cpp checks every float phase in [0, 1) on
// every path.
//
// Uses no allocation, lock or system call, so it may run on the audio thread.
namespace ExactSine
{
    // The oscillator's constant: this literal, not the exact 2 pi.
    constexpr double twoPi = 6.28318530718;

    // amplitude * sin(twoPi * phase), in double precision with the C library's sin, rounded to
    // float: the value of Sine for a phase, by definition. Inline, so the oscillator's tick can
    // inline it.
    inline float oscillatorValue (float phase, float amplitude) noexcept
    {
        return static_cast<float> (static_cast<double> (amplitude) * std::sin (twoPi * static_cast<double> (phase)));
    }

    // out[n] = oscillatorValue (phases[n], amplitude) for n = 0 .. count - 1, on the widest path the
    // processor offers. phases and out must not overlap. Returns how many of the values had to
    // come from oscillatorValue.
    int run (const float* phases, float amplitude, float* out, int count) noexcept;

    // The same on the given path; a path the processor lacks runs as the scalar one.
    int runOn (KernelPath path, const float* phases, float amplitude, float* out, int count) noexcept;
}
