/*
 * Turns key presses and screen reader requests for one pad axis into changes of the sliders on
 * that axis, which the pad carries out. No value or slider pointer is kept here: both routes ask
 * the pad for the axis's presented slider when they need it, so registering or removing sliders
 * needs no update in this code. Keys become steps that the pad gathers into a run, and losing the
 * focus closes it; a value from a screen reader goes to the pad as a complete change of its own.
 */
#include "editor/AxisControl.h"

#include <cmath>

namespace Gui
{
    // The control's accessibility: a slider titled with its slider's title, whose value and text
    // are the slider's and whose step is the keyboard's, so that a screen reader's increment and
    // decrement make the same move as the arrow keys.
    class XYPad::AxisControl::Handler : public juce::AccessibilityHandler
    {
    public:
        explicit Handler (AxisControl& c)
            : juce::AccessibilityHandler (c, juce::AccessibilityRole::slider, juce::AccessibilityActions {},
                                          Interfaces { std::make_unique<Value> (c) }),
              control (c)
        {
        }

        juce::String getTitle() const override
        {
            if (auto* slider = control.pad.presentedSlider (control.axis))
                return slider->getTitle();

            return {};
        }

    private:
        class Value : public juce::AccessibilityValueInterface
        {
        public:
            explicit Value (AxisControl& c) : control (c) {}

            bool isReadOnly() const override { return slider() == nullptr; }

            double getCurrentValue() const override
            {
                if (auto* s = slider())
                    return s->getValue();

                return 0.0;
            }

            juce::String getCurrentValueAsString() const override
            {
                if (auto* s = slider())
                    return s->getTextFromValue (s->getValue());

                return {};
            }

            // The value goes to all sliders on the axis, not just the presented one; the pad drops
            // a non-finite value and snaps the rest to each slider's own range.
            void setValue (double newValue) override { control.pad.setAxisValue (control.axis, newValue); }

            // "inf" would be read as the range's end: a text that names no finite number sets nothing.
            void setValueAsString (const juce::String& newValue) override
            {
                if (auto* s = slider(); s != nullptr && std::isfinite (newValue.trim().getDoubleValue()))
                    setValue (s->getValueFromText (newValue));
            }

            AccessibleValueRange getRange() const override
            {
                auto* s = slider();

                // Written as a negated comparison so that a NaN limit is turned away along with an
                // empty range.
                if (s == nullptr || ! (s->getMaximum() > s->getMinimum()))
                    return {};

                const auto length = s->getMaximum() - s->getMinimum();
                // The step is never shorter than the slider's interval: on a range of 0 to 4 with
                // interval 1, a share of 0.01 would give 0.04, so 1 is reported.
                return { { s->getMinimum(), s->getMaximum() }, juce::jmax (length * XYPad::smallStep, s->getInterval()) };
            }

        private:
            juce::Slider* slider() const { return control.pad.presentedSlider (control.axis); }

            AxisControl& control;
        };

        AxisControl& control;
    };

    //==============================================================================
    XYPad::AxisControl::AxisControl (XYPad& padToControl, Axis axisToControl)
        : pad (padToControl),
          axis (axisToControl)
    {
        // The control lies over its thumb, so it would otherwise catch the presses meant for
        // dragging it.
        setInterceptsMouseClicks (false, false);
        setMouseClickGrabsKeyboardFocus (false);
    }

    bool XYPad::AxisControl::keyPressed (const juce::KeyPress& key)
    {
        const auto modifiers = key.getModifiers();

        if (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown() || pad.presentedSlider (axis) == nullptr)
            return false;

        const auto fine = modifiers.isShiftDown();
        const auto code = key.getKeyCode();
        const auto arrowShare = fine ? XYPad::fineStep : XYPad::smallStep;
        using Kind = XYPad::Step::Kind;

        // Arrows are tested before the Shift check below, so Shift with an arrow makes a fine step
        // while Shift with the paging or end keys is declined. The key code goes along so the pad
        // can poll whether that key is still held.
        if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
            pad.stepAxis (axis, { Kind::byShare, arrowShare }, code);
        else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
            pad.stepAxis (axis, { Kind::byShare, -arrowShare }, code);
        else if (fine)
            return false;
        else if (code == juce::KeyPress::pageUpKey)
            pad.stepAxis (axis, { Kind::byShare, XYPad::largeStep }, code);
        else if (code == juce::KeyPress::pageDownKey)
            pad.stepAxis (axis, { Kind::byShare, -XYPad::largeStep }, code);
        else if (code == juce::KeyPress::homeKey)
            pad.stepAxis (axis, { Kind::toMinimum }, code);
        else if (code == juce::KeyPress::endKey)
            pad.stepAxis (axis, { Kind::toMaximum }, code);
        else
            return false;

        // A handled key counts as used even when the value is already at its limit.
        return true;
    }

    void XYPad::AxisControl::focusGained (FocusChangeType) { pad.showFocusMarks(); }

    // A run of key presses ends with the focus.
    void XYPad::AxisControl::focusLost (FocusChangeType)
    {
        // Releases the gestures the run holds now, without waiting for the pad's timer to notice
        // the pause.
        pad.endKeyRun();
        pad.showFocusMarks();
    }

    std::unique_ptr<juce::AccessibilityHandler> XYPad::AxisControl::createAccessibilityHandler()
    {
        return std::make_unique<Handler> (*this);
    }
}
