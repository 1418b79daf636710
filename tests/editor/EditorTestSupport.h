#pragma once

#include "editor/XYPad.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <stdexcept>
#include <thread>

// JUCE's own step of its message loop: it delivers the next posted message, or with `true` returns
// false at once when there is none. JUCE defines it for Linux and Windows and declares it, as here,
// in the files that call it; no public header has it. The helpers below need to deliver what is
// posted and stop once nothing is, and no public call does that:
//   - MessageManager::runDispatchLoopUntil exists only with JUCE_MODAL_LOOPS_PERMITTED, a setting of
//     the modules themselves: these tests use the plug-in's compiled modules (zintra_shared_code),
//     built without it. It would also run for the whole time given, messages or not; it makes
//     this same call for each message.
//   - MessageManager::runDispatchLoop returns only after stopDispatchLoop, and from then on the
//     MessageManager posts no more messages for the rest of the process.
// A JUCE release that renames it or changes its signature fails to link here.
namespace juce::detail
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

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

    // Delivers every message already posted (asynchronous slider notifications, attachment updates).
    inline void deliverAsyncMessages()
    {
        for (int i = 0; i < 1000 && juce::detail::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    // Runs the message loop for a while: what timers bring (an attachment picks up a change made on
    // another thread at its next tick) as well as what is already posted.
    inline void deliverMessagesFor (std::chrono::milliseconds duration)
    {
        const auto deadline = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < deadline)
        {
            deliverAsyncMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    // Counts the notifications a slider sends.
    struct NotificationCounter : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++count; }
        int count = 0;
    };
}
