/*
 * Checks a pitch shifter that writes samples into a circular buffer of 1000 and reads them back
 * through two taps 500 slots apart. The read position advances by a speed derived from the pitch,
 * and a crossfade weights the first tap against the second. Many tests call applyEffect directly,
 * which leaves out the dry/wet mix, and feed a ramp so that an output value reveals the slots it
 * came from. State moves on with every frame, so expected values are worked out from getters read
 * before the call.
 */
#include "effects/PitchShifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // Frames fed with the ramp 1, 2, 3, ... leave value n + 1 in slot n % 1000 at frame n,
    // which lets a test name what every tap reads.
    float rampSlot (int frame, int slot)
    {
        // Finds the last frame, up to the given one, that wrote the slot. Adding the length before
        // the second % keeps the remainder positive when slot is larger than frame. Frame 1059,
        // slot 500: 559 frames ago, so frame 500 and value 501. Frame 3, slot 500: -497 becomes
        // 503, the result is frame -500, and the slot still holds 0.
        const int latest = frame - ((frame - slot) % PitchShifter::bufferLength + PitchShifter::bufferLength) % PitchShifter::bufferLength;
        return latest < 0 ? 0.0f : static_cast<float> (latest + 1);
    }
}

TEST (PitchShifter, StartsAtTheConstructorsPitchWithAnEmptyLine)
{
    PitchShifter shifter;
    EXPECT_EQ (shifter.getPitch(), 2.0f);
    EXPECT_EQ (shifter.getDryWet(), 0.5f);
    EXPECT_EQ (shifter.getWriteIndex(), 0);
    EXPECT_EQ (shifter.getReadPosition(), 0.0f);
    EXPECT_EQ (shifter.getCrossfade(), 1.0f);

    // First frame: the first tap sits on the write position, so all weight goes to the second
    // tap, slot 500, which is still 0.
    const float in = 0.7f;
    float out = 1.0f;
    shifter.processFrame (in, out);
    EXPECT_EQ (shifter.getCrossfade(), 0.0f);
    EXPECT_EQ (out, in * 0.5f);
    EXPECT_EQ (shifter.getWriteIndex(), 1);
    EXPECT_EQ (shifter.getReadPosition(), PitchShifter::semitoneToSpeed (2.0f));
}

TEST (PitchShifter, ZeroPitchDelaysByExactlyHalfTheBuffer)
{
    PitchShifter shifter (0.0f);

    for (int frame = 0; frame < 2500; ++frame)
    {
        const auto in = static_cast<float> (frame + 1);
        float out = -1.0f;
        shifter.applyEffect (in, out);

        // At speed 1 the first tap stays on the write position with weight 0, so the output is the
        // second tap alone. Frame 499 reads slot 999, not yet written; frame 500 reads slot 0,
        // which holds 1.
        const float expected = frame < 500 ? 0.0f : static_cast<float> (frame - 499);
        ASSERT_EQ (out, expected) << "frame " << frame;
        ASSERT_EQ (shifter.getCrossfade(), 0.0f);
        ASSERT_EQ (shifter.getReadPosition(), static_cast<float> (shifter.getWriteIndex()));
    }
}

TEST (PitchShifter, SetPitchMovesATenthOfTheWayFromZero)
{
    PitchShifter shifter;
    // Smoothing starts from 0 and not from the constructor's pitch of 2, so the first call gives
    // 0.1 and not 1.9. Each call then covers a tenth of what remains: 0.1 + 0.9 * 0.1 = 0.19, then
    // 0.19 + 0.81 * 0.1 = 0.271.
    shifter.setPitch (1.0f);
    EXPECT_EQ (shifter.getPitch(), 0.1f);
    shifter.setPitch (1.0f);
    EXPECT_EQ (shifter.getPitch(), 0.19f);
    shifter.setPitch (1.0f);
    EXPECT_EQ (shifter.getPitch(), 0.271f);

    EXPECT_EQ (PitchShifter::smoothParameterChange (0.5f, -0.5f), (-0.5f - 0.5f) * 0.1f + 0.5f);
}

TEST (PitchShifter, SemitonesToSpeed)
{
    EXPECT_EQ (PitchShifter::semitoneToSpeed (12.0f), 2.0f);
    EXPECT_EQ (PitchShifter::semitoneToSpeed (-12.0f), 0.5f);
    EXPECT_EQ (PitchShifter::semitoneToSpeed (0.0f), 1.0f);
    EXPECT_NEAR (PitchShifter::semitoneToSpeed (1.0f), 1.0594631f, 5e-8);
    EXPECT_NEAR (PitchShifter::semitoneToSpeed (-1.0f), 0.9438743f, 5e-8);
}

TEST (PitchShifter, ReadPositionRestartsAtExactlyZero)
{
    PitchShifter shifter (1.0f);
    const float speed = PitchShifter::semitoneToSpeed (1.0f);
    int restarts = 0;

    for (int frame = 0; frame < 5000; ++frame)
    {
        const float before = shifter.getReadPosition();
        float out = 0.0f;
        shifter.applyEffect (0.25f, out);

        ASSERT_LT (shifter.getReadPosition(), 1000.0f);
        // The overshoot past 1000 is dropped and not carried into the next pass. At a speed of
        // about 1.0595 a pass takes 944 frames, so 5000 frames hold five restarts.
        if (before + speed >= 1000.0f)
        {
            ASSERT_EQ (shifter.getReadPosition(), 0.0f) << "frame " << frame;
            ++restarts;
        }
        else
        {
            ASSERT_EQ (shifter.getReadPosition(), before + speed);
        }
    }

    EXPECT_GE (restarts, 4);
}

TEST (PitchShifter, WindowsUsePlainDistancesBehindTheWritePosition)
{
    // At a speed other than 1 a tap 0 to 100 samples behind the write index (not counting around
    // the buffer end) sets the weights; elsewhere they stay where they were.
    int framesBehindAcrossTheEnd = 0;

    for (const float pitch : { 1.0f, -1.0f, 12.0f, -12.0f })
    {
        SCOPED_TRACE (pitch);
        PitchShifter shifter (pitch);
        int windowFrames = 0;

        for (int frame = 0; frame < 20000; ++frame)
        {
            const int writeIndex = shifter.getWriteIndex();
            // Rounding can give 1000 for positions from 999.5 up. The distances below use that
            // unwrapped value, while the slot lookup wraps it to 0; the second tap is then 500 and
            // needs no wrapping.
            const auto firstTap = static_cast<int> (std::lround (shifter.getReadPosition()));
            const int secondTap = firstTap < 500 ? firstTap + 500 : firstTap - 500;
            const int d1 = writeIndex - firstTap;
            const int d2 = writeIndex - secondTap;
            const float crossfadeBefore = shifter.getCrossfade();

            float out = 0.0f;
            const auto in = static_cast<float> (frame + 1);
            shifter.applyEffect (in, out);
            const float crossfade = shifter.getCrossfade();

            // A tap fades out as it nears the write position, where old and new samples meet. With
            // d1 = 25 the first tap weighs 0.25 and the second 0.75; with d2 = 25 it is the
            // reverse. The taps are 500 apart, so both windows cannot apply at once.
            if (d1 >= 0 && d1 <= 100)
            {
                ASSERT_EQ (crossfade, static_cast<float> (d1) / 100.0f) << "frame " << frame;
                ++windowFrames;
            }
            else if (d2 >= 0 && d2 <= 100)
            {
                ASSERT_EQ (crossfade, 1.0f - static_cast<float> (d2) / 100.0f) << "frame " << frame;
                ++windowFrames;
            }
            else
            {
                ASSERT_EQ (crossfade, crossfadeBefore) << "frame " << frame;

                // Write index 20 with a tap at 970 gives d1 = -950: 50 samples behind around the
                // buffer end, yet the weights must hold still. The count proves that such frames
                // really occur in the run.
                const bool behindAcrossTheEnd = (d1 < 0 && d1 + 1000 <= 100) || (d2 < 0 && d2 + 1000 <= 100);
                framesBehindAcrossTheEnd += behindAcrossTheEnd ? 1 : 0;
            }

            const float a = rampSlot (frame, firstTap % 1000);
            const float b = rampSlot (frame, secondTap);
            ASSERT_EQ (out, a * crossfade + b * (1.0f - crossfade)) << "frame " << frame;
        }

        EXPECT_GT (windowFrames, 0);
    }

    EXPECT_GT (framesBehindAcrossTheEnd, 0);
}

TEST (PitchShifter, PositionJustBelowTheEndReadsSlotZero)
{
    // At this speed the position reaches about 999.55 on frame 1059.
    PitchShifter shifter (-1.0f);
    bool seen = false;

    for (int frame = 0; frame < 20000 && ! seen; ++frame)
    {
        const float position = shifter.getReadPosition();
        float out = 0.0f;
        shifter.applyEffect (static_cast<float> (frame + 1), out);

        // From 999.5 the position rounds to 1000, which must wrap to slot 0 and not read past the
        // end. On frame 1059 slot 0 holds 1001 and slot 500 holds 501.
        if (position >= 999.5f)
        {
            seen = true;
            const float crossfade = shifter.getCrossfade();
            EXPECT_EQ (out, rampSlot (frame, 0) * crossfade + rampSlot (frame, 500) * (1.0f - crossfade));
        }
    }

    EXPECT_TRUE (seen);
}

TEST (PitchShifter, CopyOwnsABufferOfItsOwn)
{
    PitchShifter original (1.0f);
    float out = 0.0f;
    for (int frame = 0; frame < 1500; ++frame)
        original.applyEffect (static_cast<float> (frame), out);

    PitchShifter copy (original);
    PitchShifter assigned;
    // Assigning to an existing shifter runs the assignment operator, where the line above the
    // declaration runs the copy constructor; both must copy the samples.
    assigned = original;

    // Overwrite every slot of the original; the copies must not see it.
    for (int frame = 0; frame < 1000; ++frame)
        original.applyEffect (7.0f, out);

    EXPECT_EQ (copy.getWriteIndex(), assigned.getWriteIndex());
    EXPECT_EQ (copy.getReadPosition(), assigned.getReadPosition());

    bool differsFromOriginal = false;
    for (int frame = 0; frame < 1000; ++frame)
    {
        float fromCopy = 0.0f;
        float fromAssigned = 0.0f;
        float fromOriginal = 0.0f;
        copy.applyEffect (0.0f, fromCopy);
        assigned.applyEffect (0.0f, fromAssigned);
        original.applyEffect (0.0f, fromOriginal);

        ASSERT_EQ (fromCopy, fromAssigned);
        differsFromOriginal = differsFromOriginal || fromCopy != fromOriginal;
    }

    EXPECT_TRUE (differsFromOriginal);
}

TEST (PitchShifter, AnyPitchKeepsTheTapsInsideTheBuffer)
{
    const float inf = std::numeric_limits<float>::infinity();

    // 120 semitones is a speed of 1024, 372 one of 2^31.
    for (const float pitch : { std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1.0e30f, -1.0e30f, 120.0f, 372.0f })
    {
        SCOPED_TRACE (pitch);
        PitchShifter fromConstructor (pitch);
        PitchShifter fromSetter (0.0f);
        // The setter moves a tenth of the way from 0, so ten times the pitch brings it to about
        // the value the constructor got.
        fromSetter.setPitch (pitch * 10.0f);

        for (auto* shifter : { &fromConstructor, &fromSetter })
        {
            for (int frame = 0; frame < 3000; ++frame)
            {
                float out = 0.0f;
                shifter->applyEffect (0.5f, out);

                ASSERT_TRUE (std::isfinite (out));
                ASSERT_GE (shifter->getReadPosition(), 0.0f);
                ASSERT_LT (shifter->getReadPosition(), 1000.0f);
                ASSERT_GE (shifter->getWriteIndex(), 0);
                ASSERT_LT (shifter->getWriteIndex(), 1000);
            }
        }
    }
}

TEST (PitchShifter, NonFiniteSamplesLeaveTheLineWithinOneBuffer)
{
    PitchShifter shifter (1.0f);
    float out = 0.0f;
    shifter.applyEffect (std::numeric_limits<float>::quiet_NaN(), out);
    shifter.applyEffect (std::numeric_limits<float>::infinity(), out);

    // One full buffer of frames overwrites the slots holding NaN and infinity. Output is not
    // checked until then, because a tap weight of 0 does not silence them: 0 * NaN and 0 *
    // infinity are both NaN.
    for (int frame = 0; frame < 1000; ++frame)
        shifter.applyEffect (0.5f, out);

    for (int frame = 0; frame < 2000; ++frame)
    {
        shifter.applyEffect (0.5f, out);
        ASSERT_TRUE (std::isfinite (out)) << "frame " << frame;
    }
}
