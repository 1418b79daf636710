#include "effects/PitchShifter.h"

#include <cmath>
#include <cstddef>

PitchShifter::PitchShifter (float initialPitch)
    : Effect (0.5f),
      pitch (initialPitch),
      speed (semitoneToSpeed (initialPitch))
{
}

void PitchShifter::setPitch (float targetPitch)
{
    pitch = smoothParameterChange (previousPitch, targetPitch);
    previousPitch = pitch;
    speed = semitoneToSpeed (pitch);
}

float PitchShifter::smoothParameterChange (float current, float target)
{
    return (target - current) * 0.1f + current;
}

float PitchShifter::semitoneToSpeed (float semitones)
{
    return std::pow (2.0f, semitones / 12.0f);
}
