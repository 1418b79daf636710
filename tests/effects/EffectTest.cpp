/*
 * Exercises the behaviour effects share, through a small unit that doubles its input: how the mix
 * is checked and stored, how processFrame blends the dry input with what applyEffect wrote, and
 * how bypass skips applyEffect. Doubling makes the blend easy to predict: at a mix of 0.5, an
 * input of 0.3 gives 0.15 + 0.3 = 0.45.
 */
#include "effects/Effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // Doubles its input and counts its calls, so the mix and the order of reads are visible.
    class DoublingEffect : public Effect
    {
    public:
        explicit DoublingEffect (float mix) : Effect (mix) {}

        void applyEffect (const float& in, float& out) override
        {
            ++calls;
            out = 2.0f * in;
        }

        int calls = 0;
    };

    constexpr const char* dryWetError = "Effect::setDryWet - dryWet value is not in range [0, 1]";
}

TEST (Effect, StartsWithGivenMixBypassOffAndZeroLastOutput)
{
    const DoublingEffect effect (0.25f);

    EXPECT_EQ (effect.getDryWet(), 0.25f);
    EXPECT_EQ (effect.getDryGain(), 0.75f);
    EXPECT_FALSE (effect.isBypassed());
    EXPECT_EQ (effect.getLastOutput(), 0.0f);
}

TEST (Effect, MixBoundsAreInclusive)
{
    DoublingEffect effect (0.5f);
    const float in = 0.3f;
    float out = 0.0f;

    effect.setDryWet (0.0f);
    effect.processFrame (in, out);
    EXPECT_EQ (out, in);

    effect.setDryWet (1.0f);
    effect.processFrame (in, out);
    EXPECT_EQ (out, 2.0f * in);
}

TEST (Effect, OutOfRangeMixThrowsItsTextAndKeepsThePreviousMix)
{
    DoublingEffect effect (0.25f);

    for (const float bad : { -0.0001f, 1.0001f, -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);

        // The exception is a bare C string, so it is caught as const char* and compared by its
        // characters; equal texts need not share an address.
        try
        {
            effect.setDryWet (bad);
            ADD_FAILURE() << "no exception";
        }
        catch (const char* message)
        {
            EXPECT_STREQ (message, dryWetError);
        }

        EXPECT_EQ (effect.getDryWet(), 0.25f);
        EXPECT_EQ (effect.getDryGain(), 0.75f);
    }

    EXPECT_THROW (DoublingEffect (1.5f), const char*);
}

TEST (Effect, NaNMixIsStored)
{
    DoublingEffect effect (0.5f);
    // NaN compares false against both bounds, so it does not count as out of range.
    EXPECT_NO_THROW (effect.setDryWet (std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE (std::isnan (effect.getDryWet()));
}

TEST (Effect, BypassCopiesTheInputBitForBitWithoutRunningTheUnit)
{
    DoublingEffect effect (0.5f);
    effect.setBypass (true);

    for (const float in : { -0.0f, std::numeric_limits<float>::quiet_NaN(), 0.7f })
    {
        float out = 1.0f;
        effect.processFrame (in, out);

        // Bits are compared because == would accept 0.0f in place of -0.0f and would reject a
        // correctly copied NaN.
        EXPECT_EQ (std::memcmp (&out, &in, sizeof (float)), 0);
        const float last = effect.getLastOutput();
        EXPECT_EQ (std::memcmp (&last, &in, sizeof (float)), 0);
    }

    EXPECT_EQ (effect.calls, 0);
}

TEST (Effect, SharedStorageHandsOnTheProcessedValueAndDistinctStorageMixes)
{
    DoublingEffect effect (0.5f);

    // The input is read after the unit has written the output, so both terms of the mix see the
    // processed value.
    float sample = 0.3f;
    // Doubling leaves 0.6 in the shared variable, so the mix becomes 0.6 * 0.5 + 0.6 * 0.5 = 0.6,
    // with nothing left of the dry 0.3.
    effect.processFrame (sample, sample);
    EXPECT_EQ (sample, 2.0f * 0.3f);
    EXPECT_EQ (effect.getLastOutput(), sample);

    const float in = 0.3f;
    float out = 0.0f;
    effect.processFrame (in, out);
    EXPECT_EQ (out, in * 0.5f + (2.0f * in) * 0.5f);
    EXPECT_EQ (effect.getLastOutput(), out);
    EXPECT_EQ (effect.calls, 2);
}
