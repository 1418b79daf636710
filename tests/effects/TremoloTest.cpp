/*
 * Checks a tremolo that scales each input by a gain swinging with a sine oscillator. Each
 * processFrame call uses the oscillator's current sample and then ticks it, so the gain at index k
 * of a run belongs to k ticks. The gain is (1 - depth) + depth * (sample * 0.5 + 0.5), which the
 * tests work out by hand at the start, crest and trough. Other tests check that settings reach the
 * oscillator, and that copies carry its state but do not share it.
 */
#include "effects/Tremolo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // The gain of one frame, read as the output for an input of 1.
    float nextGain (Tremolo& tremolo)
    {
        float sample = 1.0f;
        // One variable serves as input and output, and that is what yields the bare gain: the dry
        // half of the mix then reads the processed value too. With separate storage a gain of 0.75
        // would come out as 0.5 + 0.75 * 0.5 = 0.875.
        tremolo.processFrame (sample, sample);
        return sample;
    }
}

TEST (Tremolo, StartsWithTheConstructorsFrequencyAndHalfDepth)
{
    const Tremolo tremolo (7.0f, 48000.0f);
    EXPECT_EQ (tremolo.getFrequency(), 7.0f);
    EXPECT_EQ (tremolo.getModDepth(), 0.5f);
    EXPECT_EQ (tremolo.getDryWet(), 0.5f);

    const Sine& oscillator = tremolo.getOscillator();
    EXPECT_EQ (oscillator.getSampleRate(), 48000.0f);
    EXPECT_EQ (oscillator.getFrequency(), 7.0f);
    EXPECT_EQ (oscillator.getAmplitude(), 1.0f);
    EXPECT_EQ (oscillator.getPhase(), 0.0f);
    EXPECT_EQ (oscillator.getSample(), 0.0f);
}

TEST (Tremolo, FirstGainsAtHalfDepth)
{
    Tremolo tremolo;
    tremolo.setFrequency (5.0f);
    tremolo.setModDepth (0.5f);

    // The oscillator still reads 0, so the gain is 0.5 + 0.5 * 0.5 = 0.75. One tick later its
    // sample is about 0.000712, and a quarter of that is added.
    EXPECT_EQ (nextGain (tremolo), 0.75f);
    EXPECT_EQ (nextGain (tremolo), 0.7501781f);
    EXPECT_EQ (nextGain (tremolo), 0.7503562f);

    // With separate storage the fixed mix of 0.5 keeps half of the input.
    const float in = 0.8f;
    float out = 0.0f;
    // Worked out before the call, because processFrame moves the oscillator on to the next sample.
    const float gain = (1.0f - 0.5f) + 0.5f * (tremolo.getOscillator().getSample() * 0.5f + 0.5f);
    tremolo.processFrame (in, out);
    EXPECT_EQ (out, in * 0.5f + (in * gain) * 0.5f);
}

TEST (Tremolo, OneCycleTakes8820Frames)
{
    Tremolo tremolo (5.0f, 44100.0f);
    // Two cycles of 44100 / 5 = 8820 frames, so each frame can be compared with the one a cycle
    // later.
    std::vector<float> gains (2 * 8820);

    for (auto& gain : gains)
        gain = nextGain (tremolo);

    // After 2205 ticks the oscillator is at its crest and the gain is 1.
    EXPECT_EQ (gains[2205], 1.0f);
    // Three quarters through the cycle the sine is -1, which leaves 0.5 + 0.5 * 0 = 0.5.
    EXPECT_NEAR (gains[6615], 0.5f, 1.0e-6f);

    for (const int frame : { 0, 1, 1000, 2205, 4410, 6615 })
        EXPECT_NEAR (gains[frame + 8820], gains[frame], 2.0e-4f) << "frame " << frame;
}

TEST (Tremolo, OscillatorIgnoresUnusableFrequenciesButTheFieldTakesThem)
{
    Tremolo tremolo (5.0f, 44100.0f);

    // getFrequency returns the tremolo's own field, which takes any of these values; the sound
    // follows the oscillator, which stays at 5.
    for (const float ignored : { 0.0f, -3.0f, 22050.0f })
    {
        tremolo.setFrequency (ignored);
        EXPECT_EQ (tremolo.getFrequency(), ignored);
        EXPECT_EQ (tremolo.getOscillator().getFrequency(), 5.0f);
    }

    tremolo.setFrequency (30.0f);
    EXPECT_EQ (tremolo.getOscillator().getFrequency(), 30.0f);
}

TEST (Tremolo, DepthZeroPassesTheInputAndDepthOneStartsAtHalf)
{
    Tremolo flat;
    flat.setModDepth (0.0f);

    for (int frame = 0; frame < 5000; ++frame)
    {
        const float in = std::sin (0.01f * static_cast<float> (frame));
        float out = 0.0f;
        flat.processFrame (in, out);
        // A gain of 1 makes the output in * 0.5 + in * 0.5, and halving these floats loses
        // nothing, so equality is exact.
        ASSERT_EQ (out, in) << "frame " << frame;
    }

    Tremolo full;
    full.setModDepth (1.0f);
    EXPECT_EQ (nextGain (full), 0.5f);
}

TEST (Tremolo, CopiesRunIndependently)
{
    Tremolo original;
    for (int frame = 0; frame < 100; ++frame)
        nextGain (original);

    Tremolo copy (original);
    // Built with another frequency and rate, so the gains below match only if assignment carries
    // over the oscillator's settings as well as its phase.
    Tremolo assigned (20.0f, 8000.0f);
    assigned = original;

    for (int frame = 0; frame < 50; ++frame)
    {
        const float fromOriginal = nextGain (original);
        EXPECT_EQ (nextGain (copy), fromOriginal);
        EXPECT_EQ (nextGain (assigned), fromOriginal);
    }

    const float copyPhase = copy.getOscillator().getPhase();
    // Only the original runs on here; an oscillator shared between the two would move the copy's
    // phase as well.
    for (int frame = 0; frame < 300; ++frame)
        nextGain (original);

    EXPECT_EQ (copy.getOscillator().getPhase(), copyPhase);
    EXPECT_NE (original.getOscillator().getPhase(), copyPhase);
}

TEST (Tremolo, SetSampleRateKeepsPhaseAndSettings)
{
    Tremolo tremolo (5.0f, 44100.0f);
    tremolo.setModDepth (0.3f);
    for (int frame = 0; frame < 1000; ++frame)
        nextGain (tremolo);

    // A copy, not a reference: getOscillator refers to the live oscillator, which the calls below
    // change.
    const Sine before = tremolo.getOscillator();
    tremolo.setSampleRate (48000.0f);

    const Sine& after = tremolo.getOscillator();
    EXPECT_EQ (after.getSampleRate(), 48000.0f);
    EXPECT_EQ (after.getPhase(), before.getPhase());
    EXPECT_EQ (after.getSample(), before.getSample());
    EXPECT_EQ (after.getFrequency(), 5.0f);
    EXPECT_EQ (tremolo.getModDepth(), 0.3f);
    EXPECT_EQ (tremolo.getFrequency(), 5.0f);

    nextGain (tremolo);
    EXPECT_EQ (tremolo.getOscillator().getPhase(), before.getPhase() + 5.0f / 48000.0f);

    // The frequency bound follows the new rate.
    tremolo.setFrequency (23000.0f);
    // 23000 lies above the old bound of 22050 and below the new one of 24000.
    EXPECT_EQ (tremolo.getOscillator().getFrequency(), 23000.0f);
}
