#pragma once

#include "editor/XYPad.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gui
{
    // One axis of the pad as a slider for the keyboard and screen readers. It draws nothing and
    // takes no mouse input; it sits over its thumb and presents the first slider registered on
    // its axis: that slider's title, value, text and range.
    //
    // Keys, as on a standard slider: Right and Up increase, Left and Down decrease (with Shift, a
    // fine step), Page Up and Page Down make a large step, Home and End go to the ends. Every
    // other key, and any key with Ctrl, Cmd or Alt, is left to whoever comes next.
    class XYPad::AxisControl : public juce::Component
    {
    public:
        AxisControl (XYPad& pad, Axis axis);

        Axis getAxis() const { return axis; }

        bool keyPressed (const juce::KeyPress& key) override;
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        class Handler;

        XYPad& pad;
        const Axis axis;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AxisControl)
    };
}
