#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Gui
{
    // A value that tells its listeners of a change before setValue() returns. juce::Value's own
    // source tells them later, in a message it posts. The hidden sliders and their text boxes are
    // their values' only listeners, and when their values change they have nothing left to do (they
    // made the change themselves); under host automation those posts were a dozen messages, a
    // wake-up of the message thread and a dozen empty callbacks at every tick of the host.
    class SynchronousValueSource final : public juce::Value::ValueSource
    {
    public:
        explicit SynchronousValueSource (const juce::var& initialValue) : value (initialValue) {}

        juce::var getValue() const override { return value; }

        void setValue (const juce::var& newValue) override
        {
            if (newValue.equalsWithSameType (value))
                return;

            value = newValue;
            sendChangeMessage (true);
        }

    private:
        juce::var value;
    };

    // Gives `value` a synchronous source of its own, holding what it holds now.
    inline void notifyListenersSynchronously (juce::Value& value)
    {
        value.referTo (juce::Value (new SynchronousValueSource (value.getValue())));
    }
}
