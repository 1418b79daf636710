// processBlock per frame, stereo at 48 kHz, beside a floor: only the transcendental calls a stereo
// frame cannot do without (the LFO's and both tremolos' double-precision sines, and the saturation's
// tanh calls: one per channel plus the shared normaliser).
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;

    void fill (juce::AudioBuffer<float>& buffer, int offset)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
                buffer.setSample (c, n, 0.8f * std::sin (0.01f * (float) (n + offset) * (float) (c + 1)));
    }

    void ProcessBlock (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        juce::ScopedJuceInitialiser_GUI juce;
        AudioPluginAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (0.6f);  // every stage doing real work

        // Enough distinct blocks that the input is not cached in a single block's worth of lines.
        juce::AudioBuffer<float> source (2, 8192);
        fill (source, 0);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int offset = 0;
        for (auto _ : state)
        {
            // A fresh copy of the input each block (a memcpy, the same cost per frame at every size).
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, source, c, offset % (8192 - blockSize + 1), blockSize);
            offset += blockSize;
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // The same calls with the arguments processBlock meets in the benchmark above (every parameter at
    // normalised 0.6: saturation 30.4, tremolo at 18.4 Hz), precomputed so only the calls are timed.
    void TranscendentalFloor (benchmark::State& state)
    {
        constexpr int length = 8192;
        constexpr double saturation = 1.0 + 49.0 * 0.6, tremoloHz = 1.0 + 29.0 * 0.6;
        std::vector<double> lfoArgument (length), tremoloArgument (length);
        std::vector<float> drive (length), driven0 (length), driven1 (length);
        for (int n = 0; n < length; ++n)
        {
            lfoArgument[(size_t) n] = 6.28318530718 * (n * 4.0 / sampleRate);
            tremoloArgument[(size_t) n] = 6.28318530718 * (n * tremoloHz / sampleRate);
            const auto d = (float) (saturation * std::abs (std::sin (lfoArgument[(size_t) n])));
            const auto gain = 0.75f + 0.25f * (float) std::sin (tremoloArgument[(size_t) n]);
            drive[(size_t) n] = d;
            driven0[(size_t) n] = d * 0.8f * std::sin (0.01f * (float) n) * gain;
            driven1[(size_t) n] = d * 0.8f * std::sin (0.02f * (float) n) * gain;
        }

        size_t n = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize (std::sin (lfoArgument[n]));
            benchmark::DoNotOptimize (std::sin (tremoloArgument[n]));
            benchmark::DoNotOptimize (std::sin (tremoloArgument[n] + 0.1));
            benchmark::DoNotOptimize (std::tanh (drive[n]));
            benchmark::DoNotOptimize (std::tanh (driven0[n]));
            benchmark::DoNotOptimize (std::tanh (driven1[n]));
            n = (n + 1) % length;
        }
        state.SetItemsProcessed (state.iterations());
    }
}

BENCHMARK (ProcessBlock)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (TranscendentalFloor);
