#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <optional>

// Runs the Zintra processor over a whole buffer (mono or stereo) in place, block by block, at the
// given sample rate. Parameters left empty keep their defaults. The progress callback gets the
// fraction done after each block.
void renderOffline (juce::AudioBuffer<float>& audio,
                    double sampleRate,
                    const std::array<std::optional<float>, 6>& parameterValues,
                    int blockSize,
                    const std::function<void (double)>& onProgress = {});
