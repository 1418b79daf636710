#pragma once

// The floor processBlock is measured against: the transcendental calls one stereo frame made before
// the exact kernels, in the tightest loop that makes them, with nothing else in the loop. Per frame:
// three double-precision sines (the saturation LFO and the two tremolos, each sin(2 pi phase) with the
// phase in [0, 1)) and three single-precision tanhs (the saturation's normaliser tanh(drive) and one
// tanh(drive * y) per channel).
//
// The arguments are worked out beforehand, three per frame of each kind, interleaved by frame, so the
// loop does nothing but the calls and the stores of their results.
//
// Two writings of the same loop, each in its own file and built with the same flags: floorFrames in
// C++ with std::sin and std::tanh, floor_frames_c in plain C with sin and tanhf, so the C++ one can
// be checked against a loop no C++ library stands between.
namespace FloorLoop
{
    constexpr int sinesPerFrame = 3;
    constexpr int tanhsPerFrame = 3;

    void floorFrames (const double* sineArguments, const float* tanhArguments, double* sines, float* tanhs, int frames) noexcept;
}

extern "C" void floor_frames_c (const double* sine_arguments, const float* tanh_arguments, double* sines, float* tanhs, int frames);
