#include "effects/BitCrusher.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>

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
