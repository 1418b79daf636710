#pragma once

#include "editor/XYPad.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <stdexcept>
#include <thread>

// Helpers for driving the pad without a window: mouse gestures go straight to a thumb, and the
// asynchronous slider notifications are delivered by running the message loop for a moment.
namespace testing_support
{
    inline Gui::XYPad::Thumb& thumbOf (juce::Component& pad, int index)
    {
        if (auto* thumb = dynamic_cast<Gui::XYPad::Thumb*> (pad.getChildComponent (index)))
            return *thumb;
        throw std::runtime_error ("no thumb at that index");
    }

    inline juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position,
                                          juce::Point<float> downPosition, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position,
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now,
                 1, dragged };
    }

    // Grabs the thumb at its middle and drags it, in one step, by as much as it takes to bring its
    // top-left corner to `target` (the thumb's own constraint may stop it short).
    inline void dragThumbTo (Gui::XYPad::Thumb& thumb, juce::Point<int> target)
    {
        const juce::Point<float> grab (20.0f, 20.0f);
        thumb.mouseDown (mouseEventOn (thumb, grab, grab, false));
        thumb.mouseDrag (mouseEventOn (thumb, grab + (target - thumb.getPosition()).toFloat(), grab, true));
    }

    // Counts the notifications a slider sends.
    struct NotificationCounter : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++count; }
        int count = 0;
    };
}
