#include "processor/PluginProcessor.h"

juce::AudioProcessor::BusesProperties AudioPluginAudioProcessor::stereoInAndOut()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

AudioPluginAudioProcessor::AudioPluginAudioProcessor()
    : AudioProcessor (stereoInAndOut()),
      valueTreeState (*this, nullptr, "Parameters", createParameterLayout())
{
    for (const auto& info : parameterInfos)
        valueTreeState.addParameterListener (info.id, this);
}

AudioPluginAudioProcessor::~AudioPluginAudioProcessor()
{
    for (const auto& info : parameterInfos)
        valueTreeState.removeParameterListener (info.id, this);
}

const juce::String AudioPluginAudioProcessor::getName() const { return "Zintra"; }

void AudioPluginAudioProcessor::prepareToPlay (double, int) {}

void AudioPluginAudioProcessor::releaseResources() {}

void AudioPluginAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // The audio passes through unchanged until the signal chain is in place.
}

double AudioPluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool AudioPluginAudioProcessor::acceptsMidi() const { return false; }
bool AudioPluginAudioProcessor::producesMidi() const { return false; }
bool AudioPluginAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* AudioPluginAudioProcessor::createEditor() { return nullptr; }
bool AudioPluginAudioProcessor::hasEditor() const { return false; }

// A single unnamed program: hosts and stored projects see one program whose name is empty.
int AudioPluginAudioProcessor::getNumPrograms() { return 1; }
int AudioPluginAudioProcessor::getCurrentProgram() { return 0; }
void AudioPluginAudioProcessor::setCurrentProgram (int) {}
const juce::String AudioPluginAudioProcessor::getProgramName (int) { return {}; }
void AudioPluginAudioProcessor::changeProgramName (int, const juce::String&) {}

void AudioPluginAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void AudioPluginAudioProcessor::setStateInformation (const void*, int) {}

bool AudioPluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void AudioPluginAudioProcessor::parameterChanged (const juce::String&, float) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new AudioPluginAudioProcessor();
}
