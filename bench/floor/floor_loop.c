/* The same loop as FloorLoop.cpp, in plain C. */
#include <math.h>

void floor_frames_c (const double* sine_arguments, const float* tanh_arguments, double* sines, float* tanhs, int frames)
{
    /* n advances by whole frames (0, 3, 6 and so on), so each array must hold 3 * frames elements;
       with zero or negative frames nothing is written. */
    for (int n = 0; n < 3 * frames; n += 3)
    {
        sines[n] = sin (sine_arguments[n]);
        sines[n + 1] = sin (sine_arguments[n + 1]);
        sines[n + 2] = sin (sine_arguments[n + 2]);
        tanhs[n] = tanhf (tanh_arguments[n]);
        tanhs[n + 1] = tanhf (tanh_arguments[n + 1]);
        tanhs[n + 2] = tanhf (tanh_arguments[n + 2]);
    }
}
