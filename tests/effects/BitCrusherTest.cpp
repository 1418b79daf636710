/*
 * Pins down, to the exact float, how a bit depth becomes a quantization step and how a sample is
 * cut to whole multiples of that step. Two helpers each build a short-lived unit and return one
 * number, so the table-driven tests need only inputs and expected results. Every destroyed unit
 * prints a line, so units are built while stdout is captured. GoogleTest allows one stdout capture
 * at a time, so each capture has to be read back before the next one starts.
 */
#include "effects/BitCrusher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
    // Silences the destructor's line while a test builds and drops units.
    float crush (float depth, float in)
    {
        testing::internal::CaptureStdout();
        float out = 0.0f;
        {
            // The inner block destroys the unit before the capture is read. Without it the
            // destructor's line would come after the capture ended and reach the test output.
            BitCrusher crusher (depth, 1.0f);
            crusher.applyEffect (in, out);
        }
        testing::internal::GetCapturedStdout();
        return out;
    }

    float stepFor (float depth)
    {
        testing::internal::CaptureStdout();
        // The unit is a temporary that dies at the end of this statement, so its line still falls
        // inside the capture.
        const float step = BitCrusher (depth, 1.0f).getQuantizationStep();
        testing::internal::GetCapturedStdout();
        return step;
    }

    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
}

TEST (BitCrusher, StepFollowsTheDepth)
{
    struct Case
    {
        float depth, step;
    };
    // The values fit 2 / (2^depth - 1): depth 4 gives 2 / 15 = 0.1333, and depth 1 gives 2 / 1 =
    // 2. Fractional depths such as 7.5 follow the same curve.
    for (const auto& c : { Case { 4.0f, 0.13333334f },
                           Case { 8.0f, 0.0078431377f },
                           Case { 12.0f, 0.00048840052f },
                           Case { 16.0f, 3.0518044e-05f },
                           Case { 7.5f, 0.011109917f },
                           Case { 1.0f, 2.0f } })
    {
        EXPECT_EQ (stepFor (c.depth), c.step) << "depth " << c.depth;
    }
}

TEST (BitCrusher, TruncatesToWholeStepsTowardZero)
{
    struct Case
    {
        float depth, in, out;
    };
    // At depth 4, 0.5 / 0.1333 is 3.75, cut to 3 steps, which is 0.4. An input of 1.0 comes to
    // just under 7.5 steps and so lands on 7, or 0.9333. At depth 1 anything short of 2 in size
    // becomes 0, while 2.5 gives one step, 2.0: inputs above 1 are not clamped first.
    for (const auto& c : { Case { 4.0f, 1.0f, 0.9333334f },
                           Case { 4.0f, -1.0f, -0.9333334f },
                           Case { 4.0f, 0.5f, 0.40000004f },
                           Case { 4.0f, 0.2f, 0.13333334f },
                           Case { 4.0f, 0.13f, 0.0f },
                           Case { 4.0f, 0.1f, 0.0f },
                           Case { 4.0f, -0.1f, 0.0f },
                           Case { 4.0f, -0.2f, -0.13333334f },
                           Case { 8.0f, 1.0f, 0.9960785f },
                           Case { 8.0f, 0.1f, 0.09411766f },
                           Case { 16.0f, 0.5f, 0.49997711f },
                           Case { 7.5f, 0.5f, 0.4999463f },
                           Case { 1.0f, 1.999f, 0.0f },
                           Case { 1.0f, -1.999f, 0.0f },
                           Case { 1.0f, 2.5f, 2.0f } })
    {
        EXPECT_EQ (crush (c.depth, c.in), c.out) << "depth " << c.depth << ", input " << c.in;
    }
}

TEST (BitCrusher, DefaultsToSixteenBitsFullyWet)
{
    testing::internal::CaptureStdout();
    {
        BitCrusher crusher;
        EXPECT_EQ (crusher.getBitDepth(), 16.0f);
        EXPECT_EQ (crusher.getDryWet(), 1.0f);
        EXPECT_EQ (crusher.getQuantizationStep(), 3.0518044e-05f);

        const float in = 0.5f;
        float out = 0.0f;
        // Fully wet, the frame holds only the crushed signal: 0.5 is 16383.75 steps, cut to 16383.
        crusher.processFrame (in, out);
        EXPECT_EQ (out, 0.49997711f);
    }
    testing::internal::GetCapturedStdout();
}

// The two getters part ways after the setter: the depth still reads 8 while the step is already
// the one for 12 bits.
TEST (BitCrusher, NewDepthLeavesTheConstructorsDepthField)
{
    testing::internal::CaptureStdout();
    {
        BitCrusher crusher (8.0f, 1.0f);
        crusher.setQuantizedBitDepth (12.0f);
        EXPECT_EQ (crusher.getBitDepth(), 8.0f);
        EXPECT_EQ (crusher.getQuantizationStep(), 0.00048840052f);
    }
    testing::internal::GetCapturedStdout();
}

TEST (BitCrusher, InputsBeyondTheIntegerRangeSaturateAndNaNGivesZero)
{
    const float step = stepFor (16.0f);
    // The step count saturates at 2^31 in size, so the output tops out near 65537 at 16 bits. An
    // input of 1.0e6 would need about 3.3e10 steps and hits that limit.
    const float fullScale = step * 2147483648.0f;

    struct Case
    {
        float in, out;
    };
    for (const auto& c : { Case { infinity, fullScale },
                           Case { -infinity, -fullScale },
                           Case { 1.0e6f, fullScale },
                           Case { -1.0e6f, -fullScale },
                           Case { notANumber, 0.0f } })
    {
        EXPECT_EQ (crush (16.0f, c.in), c.out) << "input " << c.in;
    }

    // Were this limit itself infinite, the infinity rows above would pass without any saturation.
    EXPECT_TRUE (std::isfinite (fullScale));
}

TEST (BitCrusher, TruncationAtTheEdgesOfTheIntegerRange)
{
    // What converting to a 32-bit integer and back gives, with the out-of-range ends saturated.
    struct Case
    {
        float in, out;
    };
    for (const auto& c : { Case { 2147483520.0f, 2147483520.0f }, // the largest float below 2^31
                           Case { 2147483648.0f, 2147483648.0f }, // 2^31 saturates to INT32_MAX, 2^31 as a float
                           Case { -2147483648.0f, -2147483648.0f }, // INT32_MIN itself
                           Case { -2147483904.0f, -2147483648.0f },
                           Case { -2147483520.0f, -2147483520.0f },
                           Case { 4194305.5f, 4194305.0f },
                           Case { -1.5f, -1.0f },
                           Case { 0.99999994f, 0.0f },
                           Case { -0.0f, 0.0f },
                           Case { 1.0e-45f, 0.0f },
                           Case { -notANumber, 0.0f } })
    {
        const float out = BitCrusherDetail::truncateThroughInt32 (c.in);
        EXPECT_EQ (out, c.out) << "input " << c.in;
        // The comparison above treats -0.0 and 0.0 as equal, so the sign needs its own check. An
        // integer has no negative zero, hence -0.0 must come back as plain 0.0.
        EXPECT_FALSE (std::signbit (out) && out == 0.0f) << "input " << c.in;
    }
}

TEST (BitCrusher, UnusableDepthsSilenceTheUnit)
{
    // Depth 0 gives an infinite step, negative depths a negative one, a huge depth a step of 0.
    for (const float depth : { 0.0f, -1.0f, -16.0f, notANumber, 1000.0f })
        for (const float in : { 0.5f, -1.0f, 1.0e6f, infinity, notANumber })
            EXPECT_EQ (crush (depth, in), 0.0f) << "depth " << depth << ", input " << in;
}

TEST (BitCrusher, EveryDestroyedObjectWritesOneLine)
{
    const std::string line = "BitCrusher Destructor\n";

    testing::internal::CaptureStdout();
    {
        BitCrusher original;
        BitCrusher copy (original);
        BitCrusher assigned (4.0f, 1.0f);
        assigned = original;
    }
    // Assignment creates no object, so three units give three lines.
    EXPECT_EQ (testing::internal::GetCapturedStdout(), line + line + line);

    // Growing a vector copies the first unit over and destroys the old one.
    testing::internal::CaptureStdout();
    {
        std::vector<BitCrusher> crushers;
        crushers.emplace_back();
        crushers.emplace_back();
        // Reading here ends the first capture with only the reallocation's line in it; the next
        // capture collects the two units destroyed with the vector.
        EXPECT_EQ (testing::internal::GetCapturedStdout(), line);
        testing::internal::CaptureStdout();
    }
    EXPECT_EQ (testing::internal::GetCapturedStdout(), line + line);
}
