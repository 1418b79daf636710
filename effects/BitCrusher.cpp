#include "effects/BitCrusher.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>

namespace
{
    // Truncates toward zero like a plain conversion, but with a defined answer where the
    // conversion would be undefined: NaN gives 0, values beyond the range saturate.
    std::int32_t truncateToInt32 (float value) noexcept
    {
        constexpr float limit = 2147483648.0f; // 2^31, exact in a float

        if (value != value)
            return 0;

        if (value >= limit)
            return std::numeric_limits<std::int32_t>::max();

        if (value < -limit)
            return std::numeric_limits<std::int32_t>::min();

        return static_cast<std::int32_t> (value);
    }
}

BitCrusher::BitCrusher (float initialBitDepth, float initialDryWet)
    : Effect (initialDryWet),
      bitDepth (initialBitDepth)
{
    setQuantizedBitDepth (initialBitDepth);
}

BitCrusher::~BitCrusher()
{
    std::cout << "BitCrusher Destructor" << std::endl;
}

void BitCrusher::setQuantizedBitDepth (float newBitDepth)
{
    const double levels = std::pow (2.0, static_cast<double> (newBitDepth)) - 1.0;
    quantizationStep = static_cast<float> (2.0 / levels);
}

void BitCrusher::applyEffect (const float& in, float& out)
{
    // Depth 0 gives an infinite step and negative depths a negative one; neither is a usable grid.
    if (! (quantizationStep > 0.0f && quantizationStep <= std::numeric_limits<float>::max()))
    {
        out = 0.0f;
        return;
    }

    const float quotient = in / quantizationStep;
    out = quantizationStep * static_cast<float> (truncateToInt32 (quotient));
}
