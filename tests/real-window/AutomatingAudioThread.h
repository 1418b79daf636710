#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/vst/hosting/parameterchanges.h"
#include "public.sdk/source/vst/hosting/processdata.h"

#include <vector>

// The audio side of a host, on the SDK's own hosting classes: it prepares a component for stereo
// at 48 kHz in blocks of a fixed size, and runs blocks in which the host automates parameters as
// hosts do while playing, a point for every automated parameter in every process() call, with an
// output parameter changes object for what the plug-in sends back. Everything process() is handed
// is allocated beforehand, so the calls themselves are all the plug-in's.
namespace x11host
{
    class AutomatingAudioThread
    {
    public:
        AutomatingAudioThread (Steinberg::Vst::IComponent& component, std::vector<Steinberg::Vst::ParamID> automated,
                               int blockSize);
        ~AutomatingAudioThread();

        // One block with every automated parameter at this normalised value; the input is a sine.
        void process (double normalisedValue);

        // One block with each automated parameter at its own normalised value, in the order the
        // parameters were given.
        void process (const std::vector<double>& normalisedValues);

        // The output of the last block, left channel.
        const std::vector<float>& leftOutput() const { return outputs[0]; }

    private:
        template <typename ValueOf>
        void processWith (ValueOf valueOf);

        Steinberg::Vst::IComponent& component;
        Steinberg::Vst::IAudioProcessor* processor = nullptr;
        std::vector<Steinberg::Vst::ParamID> parameters;
        int blockSize;
        long framesDone = 0;

        std::vector<float> inputs[2], outputs[2];
        Steinberg::Vst::Sample32* inputPointers[2];
        Steinberg::Vst::Sample32* outputPointers[2];
        Steinberg::Vst::HostProcessData data;
        Steinberg::Vst::ParameterChanges inputChanges, outputChanges;
    };
}
