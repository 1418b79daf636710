/*
 * Derives the per-frame gain steps from the ramp lengths.
 */
#include "effects/DownwardCompressor.h"

#include <cmath>

// The steps read minGain, so it must stay declared before them; 2000 release frames give 0.5 /
// 2000 = 0.00025.
DownwardCompressor::DownwardCompressor (int attackLength, int releaseLength)
    : Effect (0.5f),
      attackSamples (attackLength),
      releaseSamples (releaseLength),
      attackStep ((1.0f - minGain) / static_cast<float> (attackLength)),
      releaseStep ((1.0f - minGain) / static_cast<float> (releaseLength))
{
}
