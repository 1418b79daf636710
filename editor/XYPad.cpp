#include "editor/XYPad.h"

#include "editor/AxisControl.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace Gui
{
    namespace
    {
        // The thumb edge, counted along its travel, that puts a slider's value on the thumb.
        // Nothing when the pad leaves the thumb no travel or the slider has no range: the division
        // would be by zero (or flip the sign), and the thumb stays where it is.
        std::optional<int> edgeForValue (const juce::Slider& slider, double travel, bool countFromBottom)
        {
            const auto lo = slider.getMinimum();
            const auto hi = slider.getMaximum();

            if (! (travel > 0.0) || ! (hi > lo))
                return std::nullopt;

            const auto offset = (travel * (slider.getValue() - lo)) / (hi - lo);
            const auto edge = countFromBottom ? travel - offset : offset;

            if (! std::isfinite (edge))
                return std::nullopt;

            return (int) edge;
        }

        bool isListed (const std::vector<juce::Slider*>& list, const juce::Slider* slider)
        {
            return std::find (list.begin(), list.end(), slider) != list.end();
        }

        // The value a thumb edge gives a slider: the left edge for a horizontal axis, the top edge
        // (counted down from the top) for a vertical one. The same arithmetic serves a drag and a
        // keyboard step, so a step sets exactly what a drag to that place would.
        double valueForEdge (const juce::Slider& slider, double edge, double travel, bool countFromBottom)
        {
            const auto lo = slider.getMinimum();
            const auto hi = slider.getMaximum();
            return lo + ((hi - lo) * (countFromBottom ? travel - edge : edge)) / travel;
        }

        bool isVertical (XYPad::Axis axis) { return static_cast<int> (axis) >= 3; }

        constexpr XYPad::Axis axesInFocusOrder[] { XYPad::Axis::X1, XYPad::Axis::Y1, XYPad::Axis::X2,
                                                   XYPad::Axis::Y2, XYPad::Axis::X3, XYPad::Axis::Y3 };
    }

    //==============================================================================
    XYPad::Thumb::Thumb (juce::Colour colourToUse)
        : colour (colourToUse)
    {
        // The whole thumb stays inside the pad.
        constrainer.setMinimumOnscreenAmounts (thumbSize, thumbSize, thumbSize, thumbSize);

        // A press or drag leaves the keyboard focus where it was; the axis controls stand for the
        // thumb in the accessibility tree.
        setMouseClickGrabsKeyboardFocus (false);
        setAccessible (false);
    }

    void XYPad::Thumb::mouseDown (const juce::MouseEvent& e)
    {
        dragger.startDraggingComponent (this, e);

        if (pressCallback)
            pressCallback();
    }

    void XYPad::Thumb::mouseDrag (const juce::MouseEvent& e)
    {
        dragger.dragComponent (this, e, &constrainer);

        if (moveCallback)
            moveCallback (getPosition().toDouble());
    }

    void XYPad::Thumb::paint (juce::Graphics& g)
    {
        paintDisc (g);

        if (focusMark == FocusMark::none)
            return;

        // Black on the pale thumb, whatever lies behind it: a ring along the rim, and a double
        // arrow that lies along the focused axis.
        const auto bounds = getLocalBounds().toFloat();
        g.setColour (juce::Colours::black);
        g.drawEllipse (bounds.reduced (2.0f), 4.0f);

        const auto centre = bounds.getCentre();
        const auto half = bounds.getWidth() * 0.3f;
        const auto arrow = focusMark == FocusMark::horizontal
            ? juce::Line<float> (centre.x - half, centre.y, centre.x + half, centre.y)
            : juce::Line<float> (centre.x, centre.y + half, centre.x, centre.y - half);
        juce::Path path;
        path.addArrow (arrow, 3.0f, 9.0f, 6.0f);
        path.addArrow (arrow.reversed(), 3.0f, 9.0f, 6.0f);
        g.fillPath (path);
    }

    // The disc is filled once into an image of its own and copied from there at each paint: the
    // same pixels, since the image holds what the fill leaves on transparent black and is laid on
    // at a whole-pixel offset, for much less work than building and scanning the ellipse's edges
    // again at every frame. At any other scale than one the ellipse is filled as it is drawn.
    void XYPad::Thumb::paintDisc (juce::Graphics& g)
    {
        const auto bounds = getLocalBounds();

        if (! juce::exactlyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f))
        {
            g.setColour (colour);
            g.fillEllipse (bounds.toFloat());
            return;
        }

        if (disc.getBounds() != bounds)
        {
            disc = juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true, juce::SoftwareImageType());
            juce::Graphics discGraphics (disc);
            discGraphics.setColour (colour);
            discGraphics.fillEllipse (bounds.toFloat());
        }

        g.drawImageAt (disc, 0, 0);
    }

    void XYPad::Thumb::setFocusMark (FocusMark mark)
    {
        if (mark == focusMark)
            return;

        focusMark = mark;
        repaint();
    }

    void XYPad::Thumb::moved()
    {
        if (movedCallback)
            movedCallback();
    }

    void XYPad::Thumb::mouseUp (const juce::MouseEvent&)
    {
        if (releaseCallback)
            releaseCallback();
    }

    void XYPad::Thumb::mouseExit (const juce::MouseEvent&)
    {
        if (exitCallback)
            exitCallback();
    }

    //==============================================================================
    XYPad::XYPad()
    {
        addAndMakeVisible (thumb1);
        addAndMakeVisible (thumb2);
        addAndMakeVisible (thumb3);

        for (int thumbIndex = 0; thumbIndex < 3; ++thumbIndex)
        {
            auto& t = thumb (thumbIndex);
            t.moveCallback = [this, thumbIndex] (juce::Point<double> topLeft) { setSlidersFromThumb (thumbIndex, topLeft); };
            t.pressCallback = [this, thumbIndex] { beginDragGestures (thumbIndex); };
            t.releaseCallback = [this, thumbIndex] {
                endDragGestures (thumbIndex);
                followSlidersUnlessFrozen();
            };
            t.exitCallback = [this] { followSlidersUnlessFrozen(); };
            t.movedCallback = [this, thumbIndex] { fitAxisControlsTo (thumbIndex); };
        }

        keyRunTimer.onTick = [this] { checkKeyRun(); };

        // Tab and Shift+Tab go round the six controls; a click on the pad away from the thumbs
        // focuses the pad itself, from where Tab enters them.
        setWantsKeyboardFocus (true);
        setFocusContainerType (FocusContainerType::keyboardFocusContainer);

        for (size_t i = 0; i < axisControls.size(); ++i)
        {
            auto control = std::make_unique<AxisControl> (*this, axesInFocusOrder[i]);
            control->setExplicitFocusOrder ((int) i + 1);
            addAndMakeVisible (*control);
            axisControls[i] = std::move (control);
            refreshAxisControl (axesInFocusOrder[i]);
        }
    }

    // Whoever deregisters every slider first, as the owner must, leaves nothing open here; a
    // slider still registered is still alive, so its gesture can be closed.
    XYPad::~XYPad()
    {
        keyRunTimer.stopTimer();
        slidersInKeyRun.clear();

        while (! openGestures.empty())
            closeGesturesOf (openGestures.front().slider);
    }

    std::vector<juce::Slider*>& XYPad::slidersOn (Axis axis)
    {
        switch (axis)
        {
            case Axis::X1: return x1Sliders;
            case Axis::X2: return x2Sliders;
            case Axis::X3: return x3Sliders;
            case Axis::Y1: return y1Sliders;
            case Axis::Y2: return y2Sliders;
            case Axis::Y3: break;
        }

        return y3Sliders;
    }

    XYPad::Thumb& XYPad::thumb (int thumbIndex)
    {
        return thumbIndex == 0 ? thumb1 : (thumbIndex == 1 ? thumb2 : thumb3);
    }

    void XYPad::registerSlider (juce::Slider* slider, Axis axis)
    {
        if (slider == nullptr)
            return;

        slider->addListener (this);

        {
            const std::lock_guard<std::mutex> lock (slidersMutex);
            slidersOn (axis).push_back (slider);
        }

        refreshAxisControl (axis);
    }

    void XYPad::deregisterSlider (juce::Slider* slider)
    {
        if (slider == nullptr)
            return;

        slider->removeListener (this);
        closeGesturesOf (slider);

        {
            const std::lock_guard<std::mutex> lock (slidersMutex);

            for (auto axis : { Axis::X1, Axis::X2, Axis::X3, Axis::Y1, Axis::Y2, Axis::Y3 })
            {
                auto& list = slidersOn (axis);
                list.erase (std::remove (list.begin(), list.end(), slider), list.end());
            }
        }

        for (auto axis : axesInFocusOrder)
            refreshAxisControl (axis);
    }

    //==============================================================================
    // Thumb to sliders: the thumb's left edge sweeps its X sliders from minimum to maximum, and its
    // top edge its Y sliders from maximum (top) to minimum (bottom). The values go out
    // asynchronously, so no slider listener (this pad included) runs while the lock is held.
    void XYPad::setSlidersFromThumb (int thumbIndex, juce::Point<double> topLeft)
    {
        const std::lock_guard<std::mutex> lock (slidersMutex);

        const auto bounds = getLocalBounds().toDouble();
        const auto horizontalTravel = bounds.getWidth() - thumbSize;
        const auto verticalTravel = bounds.getHeight() - thumbSize;

        // A pad no larger than a thumb has no travel along that axis, so its sliders are left alone.
        if (horizontalTravel > 0.0)
        {
            for (auto* slider : slidersOn (static_cast<Axis> (thumbIndex)))
                slider->setValue (valueForEdge (*slider, topLeft.x, horizontalTravel, false), juce::sendNotificationAsync);
        }

        if (verticalTravel > 0.0)
        {
            for (auto* slider : slidersOn (static_cast<Axis> (thumbIndex + 3)))
                slider->setValue (valueForEdge (*slider, topLeft.y, verticalTravel, true), juce::sendNotificationAsync);
        }
    }

    // Slider to thumbs. While the pointer is on any thumb nothing moves, so that a hovered thumb does
    // not jump away, and a dragged one follows only the mouse and not the echo of its own values.
    void XYPad::sliderValueChanged (juce::Slider* slider)
    {
        // A screen reader hears of every change of a presented value, frozen thumbs or not.
        for (auto axis : axesInFocusOrder)
            if (presentedSlider (axis) == slider)
                if (auto* handler = controlOf (axis).getAccessibilityHandler())
                    postAccessibilityEvent (*handler, juce::AccessibilityEvent::valueChanged);

        if (isAnyThumbUnderPointer())
            return;

        moveThumbsFor (slider);
    }

    void XYPad::moveThumbsFor (juce::Slider* slider)
    {
        const auto bounds = getLocalBounds().toDouble();
        const auto horizontalTravel = bounds.getWidth() - thumbSize;
        const auto verticalTravel = bounds.getHeight() - thumbSize;
        const auto pointerOnPad = isPointerOnPad();

        for (int thumbIndex = 0; thumbIndex < 3; ++thumbIndex)
        {
            auto& t = thumb (thumbIndex);

            // A slider on both axes of one thumb moves it horizontally only.
            if (isListed (slidersOn (static_cast<Axis> (thumbIndex)), slider))
            {
                if (const auto left = edgeForValue (*slider, horizontalTravel, false))
                    moveThumb (t, { *left, t.getY() }, pointerOnPad);
            }
            else if (isListed (slidersOn (static_cast<Axis> (thumbIndex + 3)), slider))
            {
                if (const auto top = edgeForValue (*slider, verticalTravel, true))
                    moveThumb (t, { t.getX(), *top }, pointerOnPad);
            }
        }

        // The pad draws nothing of its own, and a thumb that moves repaints where it was and where
        // it is now; that is all that changes. Repainting the whole pad would redraw its whole
        // area of the picture at every change, and under host automation that was most of what
        // the open editor cost.
    }

    // JUCE follows every move of a component that takes mouse input with a fake mouse move, a
    // message it posts, so that a component coming under a still pointer or leaving it hears of
    // it. A thumb can do neither while the pointer is off the pad, so it then moves as a component
    // that takes none, and nothing is posted: under host automation that was a message and a
    // wake-up of the message thread at every tick of the host, for nothing.
    void XYPad::moveThumb (Thumb& t, juce::Point<int> topLeft, bool pointerOnPad)
    {
        if (pointerOnPad)
        {
            t.setTopLeftPosition (topLeft);
            return;
        }

        bool takesClicks = false, childrenTakeClicks = false;
        t.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
        t.setInterceptsMouseClicks (false, false);
        t.setTopLeftPosition (topLeft);
        t.setInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    }

    // Whether a pointer is over the pad or one of its thumbs, as far as JUCE last found (asking the
    // window system would be a round trip). The pad takes mouse input wherever it lies, so a pointer
    // over it finds it or a thumb.
    bool XYPad::isPointerOnPad() const
    {
        for (const auto& source : juce::Desktop::getInstance().getMouseSources())
            if (auto* under = source.getComponentUnderMouse(); under == this || isParentOf (under))
                return true;

        return false;
    }

    bool XYPad::isAnyThumbUnderPointer() const
    {
        return isPointerOnThumb (thumb1) || isPointerOnThumb (thumb2) || isPointerOnThumb (thumb3);
    }

    void XYPad::followFirstSliders (int thumbIndex)
    {
        if (const auto& horizontal = slidersOn (static_cast<Axis> (thumbIndex)); ! horizontal.empty())
            sliderValueChanged (horizontal.front());

        if (const auto& vertical = slidersOn (static_cast<Axis> (thumbIndex + 3)); ! vertical.empty())
            sliderValueChanged (vertical.front());
    }

    // Each thumb starts centred, then goes where the first slider on each of its axes puts it.
    void XYPad::resized()
    {
        for (int thumbIndex = 0; thumbIndex < 3; ++thumbIndex)
        {
            thumb (thumbIndex).setBounds ((getWidth() - thumbSize) / 2, (getHeight() - thumbSize) / 2, thumbSize, thumbSize);
            followFirstSliders (thumbIndex);
            fitAxisControlsTo (thumbIndex);
        }
    }

    // The changes that came while the pointer froze the thumbs moved none of them; once the last
    // hover or drag ends, every thumb goes where its sliders' values put it now.
    void XYPad::followSlidersUnlessFrozen()
    {
        if (isAnyThumbUnderPointer())
            return;

        for (int thumbIndex = 0; thumbIndex < 3; ++thumbIndex)
            followFirstSliders (thumbIndex);
    }

    //==============================================================================
    void XYPad::beginDragGestures (int thumbIndex)
    {
        auto& sliders = slidersInDrag[(size_t) thumbIndex];

        // A second button going down during a drag starts no second gesture.
        if (! sliders.empty())
            return;

        for (auto axis : { static_cast<Axis> (thumbIndex), static_cast<Axis> (thumbIndex + 3) })
            for (auto* slider : slidersOn (axis))
                if (! isListed (sliders, slider))
                    sliders.push_back (slider);

        for (auto* slider : sliders)
            holdGesture (slider);
    }

    // The values of the drag's last steps reach the sliders' listeners asynchronously, so the
    // gestures close one message later: messages are delivered in the order they were posted,
    // and this one is posted after every notification the drag triggered.
    void XYPad::endDragGestures (int thumbIndex)
    {
        auto sliders = std::exchange (slidersInDrag[(size_t) thumbIndex], {});

        if (sliders.empty())
            return;

        juce::MessageManager::callAsync ([pad = juce::Component::SafePointer<XYPad> (this), sliders] {
            if (pad != nullptr)
                for (auto* slider : sliders)
                    pad->releaseGesture (slider);
        });
    }

    void XYPad::holdGesture (juce::Slider* slider)
    {
        for (auto& gesture : openGestures)
        {
            if (gesture.slider == slider)
            {
                ++gesture.holders;
                return;
            }
        }

        openGestures.push_back ({ slider, 1 });

        if (slider->onDragStart)
            slider->onDragStart();
    }

    void XYPad::releaseGesture (juce::Slider* slider)
    {
        const auto gesture = std::find_if (openGestures.begin(), openGestures.end(),
                                           [slider] (const OpenGesture& g) { return g.slider == slider; });

        // Already closed, by deregistering the slider.
        if (gesture == openGestures.end())
            return;

        if (--gesture->holders == 0)
            closeGesturesOf (slider);
    }

    void XYPad::closeGesturesOf (juce::Slider* slider)
    {
        for (auto& sliders : slidersInDrag)
            sliders.erase (std::remove (sliders.begin(), sliders.end(), slider), sliders.end());

        slidersInKeyRun.erase (std::remove (slidersInKeyRun.begin(), slidersInKeyRun.end(), slider), slidersInKeyRun.end());

        const auto gesture = std::find_if (openGestures.begin(), openGestures.end(),
                                           [slider] (const OpenGesture& g) { return g.slider == slider; });

        if (gesture == openGestures.end())
            return;

        openGestures.erase (gesture);

        if (slider->onDragEnd)
            slider->onDragEnd();
    }

    void XYPad::paint (juce::Graphics&) {}

    //==============================================================================
    XYPad::AxisControl& XYPad::controlOf (Axis axis)
    {
        const auto found = std::find (std::begin (axesInFocusOrder), std::end (axesInFocusOrder), axis);
        return *axisControls[(size_t) (found - std::begin (axesInFocusOrder))];
    }

    juce::Slider* XYPad::presentedSlider (Axis axis)
    {
        const auto& sliders = slidersOn (axis);
        return sliders.empty() ? nullptr : sliders.front();
    }

    double XYPad::travelAlong (Axis axis) const
    {
        return (double) ((isVertical (axis) ? getHeight() : getWidth()) - thumbSize);
    }

    // Each slider steps from where its own value puts the thumb, counted from the end of its
    // minimum, and gets the value a drag to the new place gives it, snapped to the slider's range.
    void XYPad::stepAxis (Axis axis, Step step, int keyCode)
    {
        const auto travel = travelAlong (axis);

        if (! (travel > 0.0))
            return;

        if (keyRunAxis != axis)
            endKeyRun();

        keyRunAxis = axis;
        keyRunKeyCode = keyCode;
        keyRunLastActivity = juce::Time::getMillisecondCounter();

        const auto vertical = isVertical (axis);
        const auto sliders = slidersOn (axis); // a copy: listeners run while it is walked

        for (auto* slider : sliders)
        {
            const auto lo = slider->getMinimum();
            const auto hi = slider->getMaximum();

            if (! (hi > lo))
                continue;

            const auto current = slider->getValue();
            const auto from = travel * (current - lo) / (hi - lo);
            const auto to = step.kind == Step::Kind::toMinimum ? 0.0
                : step.kind == Step::Kind::toMaximum           ? travel
                                                               : juce::jlimit (0.0, travel, from + step.share * travel);

            const auto& range = slider->getNormalisableRange();
            auto value = range.snapToLegalValue (valueForEdge (*slider, vertical ? travel - to : to, travel, vertical));

            // A step shorter than the slider's interval would snap back to where it started.
            if (step.kind == Step::Kind::byShare && juce::exactlyEqual (value, current) && ! juce::exactlyEqual (to, from))
                value = range.snapToLegalValue (current + (step.share > 0.0 ? range.interval : -range.interval));

            setSliderInKeyRun (*slider, value);
        }

        if (! slidersInKeyRun.empty() && ! keyRunTimer.isTimerRunning())
            keyRunTimer.startTimer (100);

        for (auto* slider : sliders)
            moveThumbsFor (slider);
    }

    // A NaN would pass the range's snapping and become the parameter's value; an infinity is no
    // place on the axis. Either leaves the axis where it is.
    void XYPad::setAxisValue (Axis axis, double value)
    {
        if (! std::isfinite (value))
            return;

        const auto sliders = slidersOn (axis);

        for (auto* slider : sliders)
            setSliderAsOneGesture (*slider, slider->getNormalisableRange().snapToLegalValue (value));

        for (auto* slider : sliders)
            moveThumbsFor (slider);
    }

    // Begin, the value, end, all at once: the host sees one complete gesture. A gesture that a drag
    // holds open stays open.
    void XYPad::setSliderAsOneGesture (juce::Slider& slider, double value)
    {
        if (juce::exactlyEqual (slider.getValue(), value))
            return;

        holdGesture (&slider);
        slider.setValue (value, juce::sendNotificationSync);
        releaseGesture (&slider);
    }

    void XYPad::setSliderInKeyRun (juce::Slider& slider, double value)
    {
        if (juce::exactlyEqual (slider.getValue(), value))
            return;

        if (! isListed (slidersInKeyRun, &slider))
        {
            holdGesture (&slider);
            slidersInKeyRun.push_back (&slider);
        }

        slider.setValue (value, juce::sendNotificationSync);
    }

    // While the key that made the last step is down (auto-repeat may pause between presses), the
    // run goes on; once it is up, the pause is counted from the last press or the last time the
    // key was seen down.
    void XYPad::checkKeyRun()
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (juce::KeyPress::isKeyCurrentlyDown (keyRunKeyCode))
            keyRunLastActivity = now;
        else if (now - keyRunLastActivity >= keyRunPause)
            endKeyRun();
    }

    void XYPad::endKeyRun()
    {
        keyRunTimer.stopTimer();
        keyRunAxis.reset();

        for (auto* slider : std::exchange (slidersInKeyRun, {}))
            releaseGesture (slider);
    }

    // A control without a slider has nothing to present: it takes no focus and is left out of the
    // accessibility tree.
    void XYPad::refreshAxisControl (Axis axis)
    {
        auto& control = controlOf (axis);
        const auto hasSlider = presentedSlider (axis) != nullptr;
        control.setWantsKeyboardFocus (hasSlider);
        control.setAccessible (hasSlider);
    }

    void XYPad::showFocusMarks()
    {
        for (int thumbIndex = 0; thumbIndex < 3; ++thumbIndex)
        {
            const auto horizontal = controlOf (static_cast<Axis> (thumbIndex)).hasKeyboardFocus (false);
            const auto vertical = controlOf (static_cast<Axis> (thumbIndex + 3)).hasKeyboardFocus (false);
            thumb (thumbIndex).setFocusMark (horizontal ? Thumb::FocusMark::horizontal : vertical ? Thumb::FocusMark::vertical
                                                                                                  : Thumb::FocusMark::none);
        }
    }

    // The thumb whose control has the focus is drawn once more above the others, so that its ring
    // shows even where another thumb lies on it. With no control focused nothing is drawn here.
    // (Reordering the thumbs instead would move the pointer's idea of what lies under it.)
    void XYPad::paintOverChildren (juce::Graphics& g)
    {
        for (int thumbIndex = 0; thumbIndex < 3; ++thumbIndex)
        {
            auto& t = thumb (thumbIndex);

            if (t.getFocusMark() == Thumb::FocusMark::none || ! t.isVisible())
                continue;

            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (t.getPosition());
            g.reduceClipRegion (t.getLocalBounds());
            t.paint (g);
        }
    }

    // A screen reader shows a control where its thumb is. Thumbs may move before the controls
    // exist, while the pad is being built.
    void XYPad::fitAxisControlsTo (int thumbIndex)
    {
        if (axisControls.back() == nullptr)
            return;

        controlOf (static_cast<Axis> (thumbIndex)).setBounds (thumb (thumbIndex).getBounds());
        controlOf (static_cast<Axis> (thumbIndex + 3)).setBounds (thumb (thumbIndex).getBounds());
    }

    // The pad itself takes the focus from a click away from the thumbs, or when its window gets it;
    // from there Tab enters the controls at the first and Shift+Tab at the last. Keys the controls
    // leave pass through here too, and go on.
    bool XYPad::keyPressed (const juce::KeyPress& key)
    {
        const auto modifiers = key.getModifiers();

        if (! hasKeyboardFocus (false) || key.getKeyCode() != juce::KeyPress::tabKey || modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
            return false;

        const auto controls = createKeyboardFocusTraverser()->getAllComponents (this);

        if (controls.empty())
            return false;

        (modifiers.isShiftDown() ? controls.back() : controls.front())->grabKeyboardFocus();
        return true;
    }

    std::unique_ptr<juce::AccessibilityHandler> XYPad::createAccessibilityHandler()
    {
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
    }
}
