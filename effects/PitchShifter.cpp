#include "effects/PitchShifter.h"
#include "effects/SameBits.h"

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
    const float newPitch = smoothParameterChange (previousPitch, targetPitch);

    // Once the smoothing has settled the pitch stays the same block after block, and so does the
    // speed: the power function runs only when the pitch changes.
    if (! sameBits (newPitch, pitch))
        speed = semitoneToSpeed (newPitch);

    pitch = newPitch;
    previousPitch = pitch;
}

float PitchShifter::smoothParameterChange (float current, float target)
{
    return (target - current) * 0.1f + current;
}

float PitchShifter::semitoneToSpeed (float semitones)
{
    return std::pow (2.0f, semitones / 12.0f);
}
