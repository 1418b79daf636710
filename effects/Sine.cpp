#include "effects/Sine.h"

#include <cmath>

Sine::Sine (float initialSampleRate, float initialFrequency, float initialAmplitude)
    : Oscillator (initialSampleRate, initialFrequency, initialAmplitude)
{
}
