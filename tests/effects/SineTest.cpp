/*
 * Checks a sine oscillator that is stepped one sample at a time: tick moves a phase counted in
 * cycles, and getSample gives the amplitude times the sine of that phase. The tests compare phases
 * exactly where the float arithmetic can be repeated, and within a tolerance over a long run. They
 * also cover the setters, which keep the old value when the new one is out of bounds, and the wrap
 * that holds the phase from 0 up to but not including 1.
 */
#include "effects/Sine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (Sine, FirstTicks)
{
    Sine sine (44100.0f, 4.0f, 1.0f);
    EXPECT_EQ (sine.getSample(), 0.0f);
    EXPECT_EQ (sine.getPhase(), 0.0f);

    sine.tick();
    // One tick adds frequency / sampleRate, here 4 / 44100 or about 0.0000907 of a cycle. The sine
    // of 2 pi times that is the 0.00056990 expected next.
    EXPECT_EQ (sine.getPhase(), 4.0f / 44100.0f);
    EXPECT_NEAR (sine.getSample(), 0.00056990, 5e-9);

    sine.tick();
    EXPECT_NEAR (sine.getSample(), 0.0011398, 5e-8);
}

TEST (Sine, FirstCycleMatchesThePlainPhaseSum)
{
    // Amplitude other than 1, so the double-precision product with the amplitude shows.
    Sine sine (44100.0f, 4.0f, 0.3f);
    int tick = 0;

    // Adds the same float increment in the same order as the oscillator, so rounding builds up
    // alike in both and exact equality can be asked for. The loop ends before the phase reaches 1,
    // so wrapping plays no part.
    for (float phase = 4.0f / 44100.0f; phase < 1.0f; phase = phase + 4.0f / 44100.0f, ++tick)
    {
        sine.tick();
        const auto expected = static_cast<float> (static_cast<double> (0.3f) * std::sin (6.28318530718 * static_cast<double> (phase)));

        ASSERT_EQ (sine.getPhase(), phase) << "tick " << tick;
        ASSERT_EQ (sine.getSample(), expected) << "tick " << tick;
    }

    // A cycle is 44100 / 4 = 11025 ticks, so this proves that the loop covered nearly all of one.
    EXPECT_GT (tick, 11000);
}

TEST (Sine, SetFrequencyTakesOnlyValuesBetweenZeroAndHalfTheSampleRate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // 22050 is exactly half of 44100 and is refused, while 22049 below is taken: the bound itself
    // is excluded.
    for (const float ignored : { 0.0f, -1.0f, 22050.0f, 30000.0f, nan, inf })
    {
        SCOPED_TRACE (ignored);
        Sine sine (44100.0f, 4.0f, 1.0f);
        sine.tick();
        const float phase = sine.getPhase();

        sine.setFrequency (ignored);
        EXPECT_EQ (sine.getFrequency(), 4.0f);
        EXPECT_EQ (sine.getPhase(), phase);
    }

    for (const float accepted : { 22049.0f, 1.0e-6f, 30.0f })
    {
        Sine sine (44100.0f, 4.0f, 1.0f);
        sine.setFrequency (accepted);
        EXPECT_EQ (sine.getFrequency(), accepted);
    }
}

TEST (Sine, SetSampleRateKeepsThePhaseAndMovesTheFrequencyBound)
{
    Sine sine (44100.0f, 4.0f, 1.0f);
    for (int i = 0; i < 1000; ++i)
        sine.tick();

    const float phase = sine.getPhase();
    const float sample = sine.getSample();

    sine.setSampleRate (8000.0f);
    EXPECT_EQ (sine.getSampleRate(), 8000.0f);
    EXPECT_EQ (sine.getPhase(), phase);
    EXPECT_EQ (sine.getSample(), sample);
    EXPECT_EQ (sine.getFrequency(), 4.0f);

    sine.tick();
    EXPECT_EQ (sine.getPhase(), phase + 4.0f / 8000.0f);

    // Half of 8000 is 4000, so this is refused although the old rate of 44100 would have allowed
    // it.
    sine.setFrequency (4000.0f);
    EXPECT_EQ (sine.getFrequency(), 4.0f);
    sine.setFrequency (3999.0f);
    EXPECT_EQ (sine.getFrequency(), 3999.0f);

    for (const float ignored : { 0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity() })
    {
        sine.setSampleRate (ignored);
        EXPECT_EQ (sine.getSampleRate(), 8000.0f);
    }
}

TEST (Sine, KeepsItsRateAfterThirtyMinutes)
{
    // A phase left to grow would stop advancing after about 17 million ticks at this rate.
    const float sampleRate = 44100.0f;
    const float frequency = 5.0f;
    const long ticks = 44100L * 60 * 30;
    const float increment = frequency / sampleRate;

    Sine sine (sampleRate, frequency, 1.0f);
    long cycles = 0;
    float previous = 0.0f;
    float lastStep = 0.0f;

    for (long i = 0; i < ticks; ++i)
    {
        sine.tick();
        const float phase = sine.getPhase();
        ASSERT_TRUE (phase >= 0.0f && phase < 1.0f) << "tick " << i;

        // The increment is positive and far below 1, so the phase falls only when it wraps, and
        // each fall is one finished cycle. That step is kept out of lastStep, where it would be
        // negative.
        if (phase < previous)
            ++cycles;
        else
            lastStep = phase - previous;

        previous = phase;
    }

    const double expectedCycles = static_cast<double> (ticks) * 5.0 / 44100.0;
    // 79,380,000 ticks at 5 / 44100 each make 9000 cycles. The tolerance is 9 cycles, room for the
    // rounding of so many float additions.
    EXPECT_NEAR (static_cast<double> (cycles) + previous, expectedCycles, expectedCycles * 1.0e-3);
    // Floats just below 1 lie about 6.0e-8 apart, so a step there need not equal the increment
    // exactly.
    EXPECT_NEAR (lastStep, increment, 6.0e-8);
}

TEST (Sine, UnusableIncrementsKeepThePhaseInTheUnitInterval)
{
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float sampleRate, frequency, phaseAfterOneTick;
    };
    // The constructor takes frequencies that setFrequency refuses, so tick must cope with them. A
    // non-finite increment leaves the phase at 0; 250 / 100 = 2.5 loses its two whole cycles and
    // leaves 0.5.
    for (const auto& c : { Case { 0.0f, 4.0f, 0.0f }, // infinite increment
                           Case { 44100.0f, inf, 0.0f },
                           Case { 44100.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f },
                           Case { 100.0f, 250.0f, 0.5f } }) // 2.5 cycles per tick
    {
        SCOPED_TRACE (c.frequency);
        Sine sine (c.sampleRate, c.frequency, 1.0f);
        sine.tick();
        EXPECT_EQ (sine.getPhase(), c.phaseAfterOneTick);
        EXPECT_TRUE (std::isfinite (sine.getSample()));
    }
}
