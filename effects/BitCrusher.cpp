#include "effects/BitCrusher.h"
#include "effects/SameBits.h"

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
    // The step depends on the depth alone, and a host sets the same depth block after block: the
    // power function runs only when the depth changes.
    if (sameBits (newBitDepth, stepDepth))
        return;

    const double levels = std::pow (2.0, static_cast<double> (newBitDepth)) - 1.0;
    quantizationStep = static_cast<float> (2.0 / levels);
    stepDepth = newBitDepth;
}
