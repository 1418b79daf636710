#pragma once

#include "processor/PluginProcessor.h"
#include "tools/shared/ParameterValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <optional>

// The Zintra processor set up for an offline run over mono or stereo audio at one sample rate, as
// a host would set it up: the bus layout, the parameters (left empty: their defaults), then
// prepareToPlay. Blocks go through process() in order, each at most `blockSize` frames long.
class OfflineRenderer
{
public:
    OfflineRenderer (int channels, double sampleRate, const tools::ParameterValues& parameterValues, int blockSize);
    ~OfflineRenderer();

    void process (juce::AudioBuffer<float>& block);

private:
    AudioPluginAudioProcessor processor;
    juce::MidiBuffer midi;
};

// Runs the processor over a whole buffer in place, block by block. The progress callback gets the
// fraction done after each block.
void renderOffline (juce::AudioBuffer<float>& audio,
                    double sampleRate,
                    const tools::ParameterValues& parameterValues,
                    int blockSize,
                    const std::function<void (double)>& onProgress = {});
