/*
 * Prepares one processor for a fixed layout, rate and block size, then pushes audio through it
 * block by block. renderOffline() keeps a single renderer for the whole buffer, so processor state
 * can carry over between blocks, and its destructor releases the resources at the end.
 */
#include "tools/render/OfflineRender.h"

OfflineRenderer::OfflineRenderer (int channels, double sampleRate, const tools::ParameterValues& parameterValues, int blockSize)
{
    jassert (channels == 1 || channels == 2);
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);

    tools::setParameters (processor, parameterValues);

    processor.prepareToPlay (sampleRate, blockSize);
}

OfflineRenderer::~OfflineRenderer()
{
    processor.releaseResources();
}

void OfflineRenderer::process (juce::AudioBuffer<float>& block)
{
    processor.processBlock (block, midi);
}

void renderOffline (juce::AudioBuffer<float>& audio,
                    double sampleRate,
                    const tools::ParameterValues& parameterValues,
                    int blockSize,
                    const std::function<void (double)>& onProgress)
{
    OfflineRenderer renderer (audio.getNumChannels(), sampleRate, parameterValues, blockSize);
    const auto total = audio.getNumSamples();
    // 1000 frames in blocks of 512 run as 512 then 488, reporting 0.512 and 1.0. An empty buffer
    // skips the loop, so total is never a zero divisor.
    for (int start = 0; start < total; start += blockSize)
    {
        const auto length = juce::jmin (blockSize, total - start);
        // Refers to the channel memory of `audio` instead of copying it, so the processor's output
        // lands in place.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        renderer.process (block);
        if (onProgress)
            onProgress ((double) (start + length) / (double) total);
    }
}
