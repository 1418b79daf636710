#include "editor/XYPad.h"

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
    }

    //==============================================================================
    XYPad::Thumb::Thumb (juce::Colour colourToUse)
        : colour (colourToUse)
    {
        // The whole thumb stays inside the pad.
        constrainer.setMinimumOnscreenAmounts (thumbSize, thumbSize, thumbSize, thumbSize);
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
        g.setColour (colour);
        g.fillEllipse (getLocalBounds().toFloat());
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
        }
    }

    // Whoever deregisters every slider first, as the owner must, leaves nothing open here; a
    // slider still registered is still alive, so its gesture can be closed.
    XYPad::~XYPad()
    {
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

        const std::lock_guard<std::mutex> lock (slidersMutex);
        slidersOn (axis).push_back (slider);
    }

    void XYPad::deregisterSlider (juce::Slider* slider)
    {
        if (slider == nullptr)
            return;

        slider->removeListener (this);
        closeGesturesOf (slider);

        const std::lock_guard<std::mutex> lock (slidersMutex);

        for (auto axis : { Axis::X1, Axis::X2, Axis::X3, Axis::Y1, Axis::Y2, Axis::Y3 })
        {
            auto& list = slidersOn (axis);
            list.erase (std::remove (list.begin(), list.end(), slider), list.end());
        }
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
            {
                const auto lo = slider->getMinimum();
                const auto hi = slider->getMaximum();
                slider->setValue (lo + ((hi - lo) * topLeft.x) / horizontalTravel, juce::sendNotificationAsync);
            }
        }

        if (verticalTravel > 0.0)
        {
            for (auto* slider : slidersOn (static_cast<Axis> (thumbIndex + 3)))
            {
                const auto lo = slider->getMinimum();
                const auto hi = slider->getMaximum();
                slider->setValue (lo + ((hi - lo) * (verticalTravel - topLeft.y)) / verticalTravel,
                                  juce::sendNotificationAsync);
            }
        }
    }

    // Slider to thumbs. While the pointer is on any thumb nothing moves, so that a hovered thumb does
    // not jump away, and a dragged one follows only the mouse and not the echo of its own values.
    void XYPad::sliderValueChanged (juce::Slider* slider)
    {
        if (isAnyThumbUnderPointer())
            return;

        const auto bounds = getLocalBounds().toDouble();
        const auto horizontalTravel = bounds.getWidth() - thumbSize;
        const auto verticalTravel = bounds.getHeight() - thumbSize;

        for (int thumbIndex = 0; thumbIndex < 3; ++thumbIndex)
        {
            auto& t = thumb (thumbIndex);

            // A slider on both axes of one thumb moves it horizontally only.
            if (isListed (slidersOn (static_cast<Axis> (thumbIndex)), slider))
            {
                if (const auto left = edgeForValue (*slider, horizontalTravel, false))
                    t.setTopLeftPosition (*left, t.getY());
            }
            else if (isListed (slidersOn (static_cast<Axis> (thumbIndex + 3)), slider))
            {
                if (const auto top = edgeForValue (*slider, verticalTravel, true))
                    t.setTopLeftPosition (t.getX(), *top);
            }
        }

        repaint();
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

        const auto gesture = std::find_if (openGestures.begin(), openGestures.end(),
                                           [slider] (const OpenGesture& g) { return g.slider == slider; });

        if (gesture == openGestures.end())
            return;

        openGestures.erase (gesture);

        if (slider->onDragEnd)
            slider->onDragEnd();
    }

    void XYPad::paint (juce::Graphics&) {}
}
