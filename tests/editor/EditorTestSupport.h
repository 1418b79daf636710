#pragma once

#include "editor/XYPad.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <stdexcept>

// Helpers for the editor's tests: the editor opened and closed as the plug-in wrapper does, and
// the pad driven without a window (mouse gestures go straight to a thumb, and the asynchronous
// slider notifications are delivered by running the message loop for a moment).
namespace testing_support
{
    // Closes an editor the way the plug-in wrapper does: the processor hears of it first.
    struct CloseEditor
    {
        void operator() (juce::AudioProcessorEditor* editor) const
        {
            editor->processor.editorBeingDeleted (editor);
            delete editor;
        }
    };

    using EditorWindow = std::unique_ptr<juce::AudioProcessorEditor, CloseEditor>;

    // Opens the editor the way the plug-in wrapper does, keeping its "printing" line out of the log.
    inline EditorWindow openEditor (AudioPluginAudioProcessor& processor)
    {
        testing::internal::CaptureStdout();
        EditorWindow editor (processor.createEditorIfNeeded());
        testing::internal::GetCapturedStdout();
        return editor;
    }

    inline Gui::XYPad& padOf (juce::Component& editor)
    {
        return dynamic_cast<Gui::XYPad&> (*editor.getChildComponent (0));
    }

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

    inline std::array<juce::Point<int>, 3> thumbPositions (juce::Component& editor)
    {
        auto& pad = padOf (editor);
        return { thumbOf (pad, 0).getPosition(), thumbOf (pad, 1).getPosition(), thumbOf (pad, 2).getPosition() };
    }

    // Sets every parameter on this thread, as a host's controller does on the message thread, in
    // `rounds` rounds of new values, and counts the rounds after which a message waits to be
    // delivered. Timers post messages of their own at any moment, so a round may find one of
    // theirs; work that posts a message for every change finds one after every round.
    inline int roundsThatLeftAMessagePosted (juce::AudioProcessor& processor, int rounds)
    {
        int posted = 0;
        for (int round = 1; round <= rounds; ++round)
        {
            deliverAsyncMessages();
            for (auto* parameter : processor.getParameters())
            {
                const auto value = 0.1f * (float) round;
                parameter->setValue (value);
                parameter->sendValueChangedMessageToListeners (value);
            }
            posted += juce::detail::dispatchNextMessageOnSystemQueue (true) ? 1 : 0;
        }
        return posted;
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
