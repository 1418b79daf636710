#include "processor/PluginProcessor.h"
#include "processor/NumberText.h"
#include "processor/StateBlob.h"

#include "editor/PluginEditor.h"
#include "kernels/ExactTanh.h"
#include "kernels/Saturation.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <optional>

namespace
{
    constexpr float lfoFrequency = 4.0f;
    constexpr float lfoAmplitude = 1.0f;
    constexpr float defaultSampleRate = 44100.0f;

    float load (const std::atomic<std::atomic<float>*>& handle) noexcept
    {
        return handle.load (std::memory_order_relaxed)->load (std::memory_order_relaxed);
    }
}

juce::AudioProcessor::BusesProperties AudioPluginAudioProcessor::stereoInAndOut()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

AudioPluginAudioProcessor::AudioPluginAudioProcessor()
    : AudioProcessor (stereoInAndOut()),
      saturationLfo (defaultSampleRate, lfoFrequency, lfoAmplitude),
      valueTreeState (*this, nullptr, "Parameters", createParameterLayout())
{
    for (const auto& info : parameterInfos)
        valueTreeState.addParameterListener (info.id, this);

    // Fetched here as well as in prepareToPlay, so a host that processes before preparing
    // still reads real parameter values.
    fetchValueHandles();

    const auto channels = getBusesLayout().getMainInputChannelSet().size();
    for (int k = 0; k < channels; ++k)
    {
        bitCrushers.emplace_back();
        pitchShifters.emplace_back();
        tremolos.emplace_back();
        compressors.emplace_back();

        bitCrushers.back().setQuantizedBitDepth (16.0f);
        pitchShifters.back().setPitch (1.0f);
        tremolos.back().setFrequency (5.0f);
        tremolos.back().setModDepth (0.5f);
    }
}

AudioPluginAudioProcessor::~AudioPluginAudioProcessor()
{
    for (const auto& info : parameterInfos)
        valueTreeState.removeParameterListener (info.id, this);
}

const juce::String AudioPluginAudioProcessor::getName() const { return "Zintra"; }

//==================================================================================================
const std::array<AudioPluginAudioProcessor::HandleSlot, parameterCount>& AudioPluginAudioProcessor::handleSlots() noexcept
{
    using P = AudioPluginAudioProcessor;
    static constexpr std::array<HandleSlot, parameterCount> slots { {
        { ParameterIds::detune, &P::detuneValue },
        { ParameterIds::bitDepth, &P::bitDepthValue },
        { ParameterIds::modFreq, &P::modFreqValue },
        { ParameterIds::modDepth, &P::modDepthValue },
        { ParameterIds::saturation, &P::saturationValue },
        { ParameterIds::dryWet, &P::dryWetValue },
    } };
    static_assert (followsParameterTable (slots));
    return slots;
}

void AudioPluginAudioProcessor::fetchValueHandles()
{
    for (const auto& handle : handleSlots())
        (this->*handle.slot).store (valueTreeState.getRawParameterValue (handle.id));
}

void AudioPluginAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const auto rate = static_cast<float> (sampleRate);
    saturationLfo = Sine (rate, lfoFrequency, lfoAmplitude);
    fetchValueHandles();

    // The tremolo's rate is in cycles per second of the host's clock; its phase carries on.
    for (auto& tremolo : tremolos)
        tremolo.setSampleRate (rate);
}

void AudioPluginAudioProcessor::releaseResources() {}

void AudioPluginAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (const auto index = parameterIndexFor (parameterID))
    {
        const auto& handle = handleSlots()[*index];
        (this->*handle.slot).store (valueTreeState.getRawParameterValue (handle.id));
    }
}

//==================================================================================================
float AudioPluginAudioProcessor::setDryWet (float wet, float dry, float mix) const noexcept
{
    return dry * (1.0f - mix) + wet * mix;
}

void AudioPluginAudioProcessor::printFunc() const
{
    std::cout << "printing" << std::endl;
}

void AudioPluginAudioProcessor::applyBlockSettings (int channel) noexcept
{
    const auto c = (size_t) channel;
    pitchShifters[c].setPitch (load (detuneValue));
    bitCrushers[c].setQuantizedBitDepth (load (bitDepthValue));
    tremolos[c].setFrequency (load (modFreqValue));
    tremolos[c].setModDepth (load (modDepthValue));
}

void AudioPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto inputChannels = getTotalNumInputChannels();
    const auto outputChannels = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (auto channel = inputChannels; channel < outputChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    const auto channels = juce::jmin (inputChannels, buffer.getNumChannels(), (int) pitchShifters.size());

    for (int channel = 0; channel < channels; ++channel)
        applyBlockSettings (channel);

    auto* const* samples = buffer.getArrayOfWritePointers();

    // In runs of frames: the run's LFO values and the values every channel shares first, then the
    // channels' samples of the run.
    for (int start = 0; start < numSamples; start += FrameSettings::capacity)
    {
        const auto count = juce::jmin (FrameSettings::capacity, numSamples - start);
        FrameSettings frames;
        advanceSaturationLfo (frames, count);

        for (int channel = 0; channel < channels; channel += maxChannels)
        {
            float* run[maxChannels] {};
            const auto group = juce::jmin (maxChannels, channels - channel);
            for (int c = 0; c < group; ++c)
                run[c] = samples[channel + c] + start;
            processChannels (channel, group, run, count, frames);
        }
    }
}

void AudioPluginAudioProcessor::advanceSaturationLfo (FrameSettings& frames, int count) noexcept
{
    const auto& saturation = *saturationValue.load (std::memory_order_relaxed);
    const auto& dryWet = *dryWetValue.load (std::memory_order_relaxed);

    // Every channel of a frame shares the LFO value read before the frame's tick, and with it the
    // saturation drive and its normaliser tanh(drive). Worked out for a run of frames first, so
    // the calls of one frame need not wait for the previous frame's.
    float lfoValues[FrameSettings::capacity];
    saturationLfo.render (lfoValues, count);

    for (int n = 0; n < count; ++n)
    {
        saturationDrive = saturation.load (std::memory_order_relaxed) * std::abs (lfoValues[n]);
        frames.drive[n] = saturationDrive;
        frames.mix[n] = dryWet.load (std::memory_order_relaxed);
    }

    ExactTanh::run (frames.drive, frames.normaliser, count);
}

void AudioPluginAudioProcessor::processChannels (int firstChannel, int channels, float* const* samples, int count,
                                                 const FrameSettings& frames) noexcept
{
    const auto c = (size_t) firstChannel;

    // Unit by unit over the run: each sample still passes the units in the chain's order and each
    // unit sees its samples in order, so this is the frame-by-frame chain with its loops swapped.
    // Each unit then keeps its state in registers over the run, and the loops without a
    // dependence from sample to sample can work on several samples at once. A pair of pitch
    // shifters or tremolos whose state is the same (as the two channels' are, being built and set
    // alike) moves that state on once for both.
    float wet[maxChannels][FrameSettings::capacity];
    if (channels == 2)
    {
        PitchShifter::processPair (pitchShifters[c], samples[0], wet[0], pitchShifters[c + 1], samples[1], wet[1], count);
        bitCrushers[c].process (wet[0], wet[0], count);
        bitCrushers[c + 1].process (wet[1], wet[1], count);
        Tremolo::processPair (tremolos[c], wet[0], wet[0], tremolos[c + 1], wet[1], wet[1], count);
        compressors[c].process (wet[0], wet[0], count);
        compressors[c + 1].process (wet[1], wet[1], count);
    }
    else
    {
        pitchShifters[c].process (samples[0], wet[0], count);
        bitCrushers[c].process (wet[0], wet[0], count);
        tremolos[c].process (wet[0], wet[0], count);
        compressors[c].process (wet[0], wet[0], count);
    }

    // The saturation stage and the mix, one vector pass per channel (the same bits as the plain
    // expression with the classic tanhf).
    for (int k = 0; k < channels; ++k)
        Saturation::run (wet[k], frames.drive, frames.normaliser, frames.mix, samples[k], count);
}

//==================================================================================================
double AudioPluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool AudioPluginAudioProcessor::acceptsMidi() const { return false; }
bool AudioPluginAudioProcessor::producesMidi() const { return false; }
bool AudioPluginAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* AudioPluginAudioProcessor::createEditor()
{
    return new AudioPluginAudioProcessorEditor (*this, valueTreeState);
}

bool AudioPluginAudioProcessor::hasEditor() const { return true; }

// A single unnamed program: hosts and stored projects see one program whose name is empty.
int AudioPluginAudioProcessor::getNumPrograms() { return 1; }
int AudioPluginAudioProcessor::getCurrentProgram() { return 0; }
void AudioPluginAudioProcessor::setCurrentProgram (int) {}
const juce::String AudioPluginAudioProcessor::getProgramName (int) { return {}; }
void AudioPluginAudioProcessor::changeProgramName (int, const juce::String&) {}

//==================================================================================================
void AudioPluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
    if (auto xml = valueTreeState.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void AudioPluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = StateBlob::xmlTextOf (data, sizeInBytes);
    if (! text.has_value() || ! StateBlob::isPlainXml (*text))
        return;

    const auto xml = juce::parseXML (*text);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (valueTreeState.state.getType().toString()))
        return;

    // The new state holds exactly one PARAM for each parameter and nothing else, so what the
    // processor saves later is what it plays now: the framework would keep a repeated attribute
    // twice, play the first and save the last. A parameter the text does not name keeps its current
    // value; one named without a finite value takes its default.
    static const juce::Identifier paramType ("PARAM"), idProperty ("id"), valueProperty ("value");
    const auto restored = juce::ValueTree::fromXml (*xml);
    juce::ValueTree newState (valueTreeState.state.getType());
    for (const auto& info : parameterInfos)
    {
        auto value = valueTreeState.getRawParameterValue (info.id)->load();
        if (const auto child = restored.getChildWithProperty (idProperty, juce::String (info.id)); child.isValid())
        {
            value = finiteFloatAtStartOf (child.getProperty (valueProperty).toString().trim().toStdString()).value_or (info.defaultValue);
        }
        newState.appendChild (juce::ValueTree (paramType, { { idProperty, juce::String (info.id) }, { valueProperty, value } }),
                              nullptr);
    }

    valueTreeState.replaceState (newState);
}

bool AudioPluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==================================================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new AudioPluginAudioProcessor();
}
