/*
 * Sets a component up for 32-bit realtime processing, then drives it one block at a time on the
 * caller's own thread. Both process() overloads hand processWith() a function from parameter index
 * to value; it fills the input, queues the changes and calls the plug-in. The process data holds
 * bare pointers into members the constructor has sized, so those buffers must keep their storage
 * for the object's lifetime.
 */
#include "real-window/AutomatingAudioThread.h"

#include <cmath>
#include <stdexcept>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace x11host
{
    AutomatingAudioThread::AutomatingAudioThread (IComponent& c, std::vector<ParamID> automated, int frames)
        : component (c),
          parameters (std::move (automated)),
          blockSize (frames)
    {
        if (component.queryInterface (IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != kResultOk)
            throw std::runtime_error ("the component has no IAudioProcessor");

        SpeakerArrangement stereo = SpeakerArr::kStereo;
        ProcessSetup setup { kRealtime, kSample32, blockSize, 48000.0 };
        // Arrangement and setup are given while the component is still inactive. Activation and
        // then setProcessing (true) follow, and the destructor undoes those two in reverse.
        if (processor->setBusArrangements (&stereo, 1, &stereo, 1) != kResultOk || processor->setupProcessing (setup) != kResultOk)
            throw std::runtime_error ("the plug-in refuses stereo at 48 kHz");

        for (const auto direction : { kInput, kOutput })
            component.activateBus (kAudio, direction, 0, true);
        component.setActive (true);
        processor->setProcessing (true);

        for (int channel = 0; channel < 2; ++channel)
        {
            inputs[channel].resize ((size_t) blockSize);
            outputs[channel].resize ((size_t) blockSize);
            inputPointers[channel] = inputs[channel].data();
            outputPointers[channel] = outputs[channel].data();
        }

        // A buffer size of 0 makes prepare() allocate no sample memory, which leaves the channel
        // pointers free to be set to the vectors above.
        data.prepare (component, 0, kSample32);
        data.setChannelBuffers (kInput, 0, inputPointers, 2);
        data.setChannelBuffers (kOutput, 0, outputPointers, 2);
        data.numSamples = blockSize;
        data.processMode = kRealtime;
        inputChanges.setMaxParameters ((int32) parameters.size());
        outputChanges.setMaxParameters (64);
        data.inputParameterChanges = &inputChanges;
        data.outputParameterChanges = &outputChanges;
    }

    AutomatingAudioThread::~AutomatingAudioThread()
    {
        processor->setProcessing (false);
        component.setActive (false);
        data.unprepare();
        processor->release();
    }

    void AutomatingAudioThread::process (double normalisedValue)
    {
        processWith ([normalisedValue] (size_t) { return normalisedValue; });
    }

    void AutomatingAudioThread::process (const std::vector<double>& normalisedValues)
    {
        if (normalisedValues.size() != parameters.size())
            throw std::invalid_argument ("one value is needed for each automated parameter");

        processWith ([&normalisedValues] (size_t i) { return normalisedValues[i]; });
    }

    template <typename ValueOf>
    void AutomatingAudioThread::processWith (ValueOf valueOf)
    {
        for (int n = 0; n < blockSize; ++n)
        {
            // framesDone carries the phase across blocks: with 512 frames the second block starts
            // at sin (5.12), with no jump. The right channel is the left inverted.
            inputs[0][(size_t) n] = 0.5f * std::sin (0.01f * (float) (framesDone + n));
            inputs[1][(size_t) n] = -inputs[0][(size_t) n];
        }
        framesDone += blockSize;

        inputChanges.clearQueue();
        outputChanges.clearQueue();
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            int32 index = 0;
            // The point sits at sample offset 0, so the new value applies from the start of the
            // block.
            if (auto* queue = inputChanges.addParameterData (parameters[i], index))
                queue->addPoint (0, valueOf (i), index);
        }

        if (processor->process (data) != kResultOk)
            throw std::runtime_error ("process failed");
    }
}
