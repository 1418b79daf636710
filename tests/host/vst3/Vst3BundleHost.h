#pragma once

#include <memory>
#include <vector>

// Loads Zintra.vst3 as a VST3 host does (through Vst3Module), creates the processor and its
// controller, connects the two, prepares it for stereo at the given rate and block size, and calls
// IAudioProcessor::process on blocks: nothing between the caller and the plug-in's own VST3 wrapper
// but the SDK's interfaces.
class Vst3BundleHost
{
public:
    Vst3BundleHost (const char* moduleBinary, double sampleRate, int maxBlockSize);
    ~Vst3BundleHost();

    Vst3BundleHost (const Vst3BundleHost&) = delete;
    Vst3BundleHost& operator= (const Vst3BundleHost&) = delete;

    // The plug-in's own parameters, the bypass left out, in the controller's order.
    int parameterCount() const;

    // Every one of the plug-in's own parameters at this normalised value, handed over with the next
    // block as the host's parameter changes.
    void setEveryParameter (double normalisedValue);

    // One parameter set through the edit controller (IEditController::setParamNormalized), as a
    // host does for a change made in its own window, and what the controller reports for it.
    void setParameterFromController (int index, double normalisedValue);
    double parameterInController (int index) const;

    // What IComponent::getState writes: the state a host stores with its project.
    std::vector<char> state() const;

    // Processes one stereo block: the plug-in reads inputs and writes outputs (two channels each).
    void process (float* const* inputs, float* const* outputs, int numSamples);

private:
    struct Plugin;
    std::unique_ptr<Plugin> plugin;
};
