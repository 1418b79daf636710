#pragma once

#include "processor/Parameters.h"

#include "effects/BitCrusher.h"
#include "effects/DownwardCompressor.h"
#include "effects/PitchShifter.h"
#include "effects/Sine.h"
#include "effects/Tremolo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

class AudioPluginAudioProcessor : public juce::AudioProcessor,
                                  public juce::AudioProcessorValueTreeState::Listener
{
public:
    AudioPluginAudioProcessor();
    ~AudioPluginAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // The final mix of processed (wet) and untouched (dry) sample.
    float setDryWet (float wet, float dry, float mix) const noexcept;

    // Writes "printing" to standard output; the editor calls it each time it is built.
    void printFunc() const;

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }

    // Read-only views of the per-channel units and the LFO, for inspection.
    int getNumUnitChannels() const noexcept { return (int) pitchShifters.size(); }
    const PitchShifter& getPitchShifter (int channel) const { return pitchShifters.at ((size_t) channel); }
    const BitCrusher& getBitCrusher (int channel) const { return bitCrushers.at ((size_t) channel); }
    const Tremolo& getTremolo (int channel) const { return tremolos.at ((size_t) channel); }
    const DownwardCompressor& getCompressor (int channel) const { return compressors.at ((size_t) channel); }
    const Sine& getSaturationLfo() const noexcept { return saturationLfo; }

private:
    // A value handle: the framework's atomic holding a parameter's current value in its own units.
    // The slot itself is atomic because parameterChanged may refill it while a block reads it.
    using ValueHandle = std::atomic<std::atomic<float>*>;

    // The slot that holds each parameter's handle, in the parameter table's order.
    struct HandleSlot
    {
        const char* id;
        ValueHandle AudioPluginAudioProcessor::*slot;
    };
    static const std::array<HandleSlot, parameterCount>& handleSlots() noexcept;

    static BusesProperties stereoInAndOut();
    void fetchValueHandles();
    void applyBlockSettings (int channel) noexcept;

    // The shared per-frame values of a run of frames: the saturation drive, its normaliser and the mix.
    struct FrameSettings
    {
        static constexpr int capacity = 128;
        float drive[capacity];
        float normaliser[capacity];
        float mix[capacity];
    };

    void advanceSaturationLfo (FrameSettings&, int count) noexcept;
    // The run of `count` frames of `channels` channels (at most maxChannels) from firstChannel on,
    // samples[k] being channel firstChannel + k's.
    static constexpr int maxChannels = 2;
    void processChannels (int firstChannel, int channels, float* const* samples, int count, const FrameSettings&) noexcept;

    ValueHandle detuneValue { nullptr };
    ValueHandle bitDepthValue { nullptr };
    ValueHandle modFreqValue { nullptr };
    ValueHandle modDepthValue { nullptr };
    ValueHandle saturationValue { nullptr };
    ValueHandle dryWetValue { nullptr };

    float saturationDrive = 0.0f;

    std::vector<PitchShifter> pitchShifters;
    std::vector<BitCrusher> bitCrushers;
    std::vector<Tremolo> tremolos;
    std::vector<DownwardCompressor> compressors;

    Sine saturationLfo { 44100.0f, 4.0f, 1.0f };

    juce::AudioProcessorValueTreeState valueTreeState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPluginAudioProcessor)
};
