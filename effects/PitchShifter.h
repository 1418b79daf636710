#pragma once

#include "effects/Effect.h"

#include <array>
#include <cstddef>

// Detunes by a few semitones with a circular delay line written at one sample per frame and read
// at a fractional speed through two taps half a buffer apart, cross-fading between the taps when
// one of them comes close to the write position.
class PitchShifter final : public Effect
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

    // The same as processFrame (in[n], out[n]) for n = 0 .. count - 1, sample for sample; in and out
    // are the same array or do not overlap. The read and write positions stay in registers for the
    // whole run.
    void process (const float* in, float* out, int count);

    // a.process (inA, outA, count) and b.process (inB, outB, count), with the same results; each in
    // and out are the same array or do not overlap. The taps move the same way whatever the samples,
    // so when the two are in step (the same position, write index, cross-fade, speed and mix, bit for
    // bit) the taps' path is worked out once for both.
    static void processPair (PitchShifter& a, const float* inA, float* outA, PitchShifter& b, const float* inB, float* outB, int count);

    float getPitch() const noexcept { return pitch; }
    float getReadPosition() const noexcept { return readPosition; }
    int getWriteIndex() const noexcept { return writeIndex; }
    float getCrossfade() const noexcept { return crossfade; }

private:
    // The state one sample moves on, and the speed it moves at, copied out of the unit for the
    // length of a run so they stay in registers.
    struct Taps
    {
        int writeIndex;
        float readPosition;
        float crossfade;
        float speed;
    };

    // Where one frame writes its sample and reads its taps, and how it weighs them.
    struct Reading
    {
        int writeSlot;
        int firstSlot;
        int secondSlot;
        float crossfade;
    };

    Taps getTaps() const noexcept { return { writeIndex, readPosition, crossfade, speed }; }
    void setTaps (const Taps&) noexcept;
    bool tapsInStepWith (const PitchShifter& other) const noexcept;

    // One frame: where it reads, with the taps moved on to the next frame; then the frame itself.
    static Reading advance (Taps&) noexcept;
    float read (const Reading&, float in) noexcept;
    float shift (Taps& taps, float in) noexcept { return read (advance (taps), in); }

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

// The per-sample steps are defined here so the chain can inline them.
inline void PitchShifter::setTaps (const Taps& taps) noexcept
{
    writeIndex = taps.writeIndex;
    readPosition = taps.readPosition;
    crossfade = taps.crossfade;
}

inline bool PitchShifter::tapsInStepWith (const PitchShifter& other) const noexcept
{
    const auto a = getTaps(), b = other.getTaps();
    return a.writeIndex == b.writeIndex && sameBits (a.readPosition, b.readPosition) && sameBits (a.crossfade, b.crossfade) && sameBits (a.speed, b.speed);
}

inline PitchShifter::Reading PitchShifter::advance (Taps& taps) noexcept
{
    // The position lies in [0, bufferLength), so the first tap is 0 to bufferLength; a tap at
    // bufferLength reads slot 0.
    // Rounds halves away from zero. The position is never negative, and in double the half is added
    // exactly, so this is std::lround without the library call.
    const int firstTap = static_cast<int> (static_cast<double> (taps.readPosition) + 0.5);
    const int secondTap = firstTap < tapDistance ? firstTap + tapDistance : firstTap - tapDistance;

    // Distances are plain differences, so a tap behind the write index only across the end of the
    // buffer is outside its window. At speed 1 the taps never drift, and only an exact meeting
    // moves the weights (a meeting lies inside the window, so while drifting the window test covers
    // it). The speed is fixed for a run, so the compiler can split a run's loop on it.
    const int firstDistance = taps.writeIndex - firstTap;
    const int secondDistance = taps.writeIndex - secondTap;

    if (taps.speed != 1.0f)
    {
        if (firstDistance >= 0 && firstDistance <= crossfadeWindow)
            taps.crossfade = static_cast<float> (firstDistance) / static_cast<float> (crossfadeWindow);

        if (secondDistance >= 0 && secondDistance <= crossfadeWindow)
            taps.crossfade = 1.0f - static_cast<float> (secondDistance) / static_cast<float> (crossfadeWindow);
    }
    else
    {
        if (firstDistance == 0)
            taps.crossfade = 0.0f;

        if (secondDistance == 0)
            taps.crossfade = 1.0f;
    }

    const Reading reading { taps.writeIndex, firstTap == bufferLength ? 0 : firstTap, secondTap, taps.crossfade };

    taps.readPosition = taps.readPosition + taps.speed;

    if (++taps.writeIndex == bufferLength)
        taps.writeIndex = 0;

    // The fraction beyond the end is dropped, not carried over. The same test catches positions
    // made non-finite by an out-of-range pitch.
    if (! (taps.readPosition >= 0.0f && taps.readPosition < static_cast<float> (bufferLength)))
        taps.readPosition = 0.0f;

    return reading;
}

// The sample is written before the taps read, so a tap at the write position reads it undelayed.
inline float PitchShifter::read (const Reading& reading, float in) noexcept
{
    delayBuffer[static_cast<std::size_t> (reading.writeSlot)] = in;
    const float a = delayBuffer[static_cast<std::size_t> (reading.firstSlot)];
    const float b = delayBuffer[static_cast<std::size_t> (reading.secondSlot)];
    return a * reading.crossfade + b * (1.0f - reading.crossfade);
}

inline void PitchShifter::applyEffect (const float& in, float& out)
{
    auto taps = getTaps();
    out = shift (taps, in);
    setTaps (taps);
}

inline void PitchShifter::process (const float* in, float* out, int count)
{
    processRun (in, out, count, [this, count] (const float* from, float* to, auto mix) {
        auto taps = getTaps();
        for (int n = 0; n < count; ++n)
        {
            const float x = from[n];
            to[n] = mix (x, shift (taps, x));
        }
        setTaps (taps);
    });
}

inline void PitchShifter::processPair (PitchShifter& a, const float* inA, float* outA, PitchShifter& b, const float* inB, float* outB,
                                       int count)
{
    if (a.isBypassed() || inA == outA || inB == outB || ! a.mixesLike (b) || ! a.tapsInStepWith (b))
    {
        a.process (inA, outA, count);
        b.process (inB, outB, count);
        return;
    }

    a.processRun (inA, outA, count, [&a, &b, inB, outB, count] (const float* fromA, float* toA, auto mixA) {
        b.processRun (inB, outB, count, [&a, &b, fromA, toA, mixA, count] (const float* fromB, float* toB, auto mixB) {
            auto taps = a.getTaps();
            for (int n = 0; n < count; ++n)
            {
                const auto reading = advance (taps);
                const float xA = fromA[n];
                const float xB = fromB[n];
                toA[n] = mixA (xA, a.read (reading, xA));
                toB[n] = mixB (xB, b.read (reading, xB));
            }
            a.setTaps (taps);
            b.setTaps (taps);
        });
    });
}
