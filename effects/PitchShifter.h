#pragma once

#include "effects/Effect.h"

#include <array>

// Detunes by a few semitones with a circular delay line written at one sample per frame and read
// at a fractional speed through two taps half a buffer apart, cross-fading between the taps when
// one of them comes close to the write position.
class PitchShifter : public Effect
{
public:
    static constexpr int bufferLength = 1000;
    static constexpr int tapDistance = bufferLength / 2;
    static constexpr int crossfadeWindow = 100;

    explicit PitchShifter (float initialPitch = 2.0f);

    // Moves the pitch a tenth of the way from its previous value toward the new one. The first call
    // starts from 0, not from the constructor's pitch.
    void setPitch (float targetPitch);

    // (target - current) * 0.1 + current.
    static float smoothParameterChange (float current, float target);

    // 2^(semitones / 12) in single precision.
    static float semitoneToSpeed (float semitones);

    // Reads only inside the buffer whatever the pitch: a read position that is not finite or not in
    // [0, bufferLength) after the advance restarts at exactly 0.
    void applyEffect (const float& in, float& out) override;

    float getPitch() const noexcept          { return pitch; }
    float getReadPosition() const noexcept   { return readPosition; }
    int getWriteIndex() const noexcept       { return writeIndex; }
    float getCrossfade() const noexcept      { return crossfade; }

private:
    // Held by value, so a copy owns a buffer of its own with the same contents.
    std::array<float, bufferLength> delayBuffer {};
    int writeIndex = 0;
    float readPosition = 0.0f;
    float pitch;
    float crossfade = 1.0f;
    float previousPitch = 0.0f;

    // semitoneToSpeed (pitch), kept in step with `pitch` so a frame needs no power function.
    float speed;
};
