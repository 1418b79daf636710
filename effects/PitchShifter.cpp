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

void PitchShifter::applyEffect (const float& in, float& out)
{
    delayBuffer[static_cast<std::size_t> (writeIndex)] = in;

    // The position lies in [0, bufferLength), so the first tap is 0 to bufferLength; a tap at
    // bufferLength reads slot 0.
    const int firstTap = static_cast<int> (std::lround (readPosition));
    const int secondTap = firstTap < tapDistance ? firstTap + tapDistance : firstTap - tapDistance;

    const float a = delayBuffer[static_cast<std::size_t> (firstTap == bufferLength ? 0 : firstTap)];
    const float b = delayBuffer[static_cast<std::size_t> (secondTap)];

    // Distances are plain differences, so a tap behind the write index only across the end of the
    // buffer is outside its window. At speed 1 the taps never drift, and only an exact meeting
    // moves the weights.
    const bool drifting = speed != 1.0f;
    const int firstDistance = writeIndex - firstTap;
    const int secondDistance = writeIndex - secondTap;

    if (drifting && firstDistance >= 0 && firstDistance <= crossfadeWindow)
        crossfade = static_cast<float> (firstDistance) / static_cast<float> (crossfadeWindow);
    else if (firstDistance == 0)
        crossfade = 0.0f;

    if (drifting && secondDistance >= 0 && secondDistance <= crossfadeWindow)
        crossfade = 1.0f - static_cast<float> (secondDistance) / static_cast<float> (crossfadeWindow);
    else if (secondDistance == 0)
        crossfade = 1.0f;

    const float y = a * crossfade + b * (1.0f - crossfade);

    readPosition = readPosition + speed;

    if (++writeIndex == bufferLength)
        writeIndex = 0;

    // The fraction beyond the end is dropped, not carried over. The same test catches positions
    // made non-finite by an out-of-range pitch.
    if (! (readPosition >= 0.0f && readPosition < static_cast<float> (bufferLength)))
        readPosition = 0.0f;

    out = y;
}
