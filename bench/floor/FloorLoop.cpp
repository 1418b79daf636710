/*
 * Computes three double-precision sines and three single-precision tanhs per frame; values lie in
 * consecutive triples, so each of the four arrays needs 3 * frames elements.
 */
#include "FloorLoop.h"

#include <cmath>

void FloorLoop::floorFrames (const double* sineArguments, const float* tanhArguments, double* sines, float* tanhs, int frames) noexcept
{
    for (int n = 0; n < 3 * frames; n += 3)
    {
        sines[n] = std::sin (sineArguments[n]);
        sines[n + 1] = std::sin (sineArguments[n + 1]);
        sines[n + 2] = std::sin (sineArguments[n + 2]);
        tanhs[n] = std::tanh (tanhArguments[n]);
        tanhs[n + 1] = std::tanh (tanhArguments[n + 1]);
        tanhs[n + 2] = std::tanh (tanhArguments[n + 2]);
    }
}
