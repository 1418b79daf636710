// libFuzzer target for the state parser: every input goes to setStateInformation of a processor
// whose parameters have just been moved away from their defaults. After each input every parameter
// must hold a finite value within its range, and saving and restoring the state must keep every
// value. Anything else aborts, and libFuzzer keeps the input.

#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    std::vector<juce::AudioParameterFloat*> floatParameters (juce::AudioProcessor& processor)
    {
        std::vector<juce::AudioParameterFloat*> parameters;
        for (auto* p : processor.getParameters())
            if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (p))
                parameters.push_back (f);
        return parameters;
    }

    std::vector<float> values (juce::AudioProcessor& processor)
    {
        std::vector<float> result;
        for (auto* p : floatParameters (processor))
            result.push_back (p->get());
        return result;
    }

    [[noreturn]] void fail (const juce::String& what)
    {
        std::fprintf (stderr, "StateFuzzer: %s\n", what.toRawUTF8());
        std::abort();
    }

    void checkEveryParameterIsFiniteAndInRange (juce::AudioProcessor& processor)
    {
        for (auto* p : floatParameters (processor))
        {
            const auto value = p->get();
            const auto normalised = static_cast<juce::AudioProcessorParameter*> (p)->getValue();
            if (! std::isfinite (value) || value < p->range.start || value > p->range.end)
                fail (p->getParameterID() + " holds " + juce::String (value, 9) + ", outside " + juce::String (p->range.start) + " .. " + juce::String (p->range.end));
            if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
                fail (p->getParameterID() + " has the normalised value " + juce::String (normalised, 9));
        }
    }

    void moveAwayFromDefaults (juce::AudioProcessor& processor)
    {
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 0.8f : 0.2f);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The processor's parameter tree runs a timer, which needs the message thread's machinery;
    // this thread plays that part for the whole run. It is never shut down: libFuzzer leaves
    // through exit(), when the framework's own statics may already be gone.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    // One processor serves the whole run, as building one costs as much as parsing an input; the
    // parameters are set afresh before each input, so every input starts from the same values.
    // Like the framework above, it lives until the process ends.
    static auto& processor = *new AudioPluginAudioProcessor();
    moveAwayFromDefaults (processor);

    processor.setStateInformation (data, (int) size);
    checkEveryParameterIsFiniteAndInRange (processor);

    // Whatever was restored, the processor's own blob of it must bring back exactly the same values.
    const auto restored = values (processor);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    if (values (processor) != restored)
        fail ("restoring the processor's own blob changed a parameter");

    return 0;
}
