#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <mutex>
#include <vector>

namespace Gui
{
    // A pad with three round thumbs. Each thumb stands for two axes, its horizontal and its vertical
    // position; sliders registered on an axis follow the thumb when it is dragged, and the thumb
    // follows the first slider of each of its axes when that slider's value changes.
    // The pad paints nothing itself: only the thumbs show, over whatever lies behind it.
    class XYPad : public juce::Component,
                  public juce::Slider::Listener
    {
    public:
        // The horizontal (X) and vertical (Y) positions of thumbs 1 to 3.
        enum class Axis
        {
            X1 = 0,
            X2 = 1,
            X3 = 2,
            Y1 = 3,
            Y2 = 4,
            Y3 = 5
        };

        class Thumb : public juce::Component
        {
        public:
            explicit Thumb (juce::Colour colour);

            void mouseDown (const juce::MouseEvent& e) override;
            void mouseDrag (const juce::MouseEvent& e) override;
            void paint (juce::Graphics& g) override;
            void mouseUp (const juce::MouseEvent& e) override;
            void mouseExit (const juce::MouseEvent& e) override;

            // Called after every drag step with the thumb's top-left corner in the pad's coordinates.
            std::function<void (juce::Point<double>)> moveCallback;

            // Called when a mouse button goes down on the thumb, when it comes up again, and when
            // the pointer leaves the thumb.
            std::function<void()> pressCallback;
            std::function<void()> releaseCallback;
            std::function<void()> exitCallback;

        private:
            juce::Colour colour;
            juce::ComponentDragger dragger;
            juce::ComponentBoundsConstrainer constrainer;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Thumb)
        };

        XYPad();
        ~XYPad() override;

        void registerSlider (juce::Slider* slider, Axis axis);
        void deregisterSlider (juce::Slider* slider);

        void sliderValueChanged (juce::Slider* slider) override;
        void resized() override;
        void paint (juce::Graphics& g) override;

    private:
        static constexpr int thumbSize = 40;

        std::vector<juce::Slider*>& slidersOn (Axis axis);
        Thumb& thumb (int thumbIndex);
        void setSlidersFromThumb (int thumbIndex, juce::Point<double> topLeft);
        void followFirstSliders (int thumbIndex);
        void followSlidersUnlessFrozen();
        bool isAnyThumbUnderPointer() const;

        // Change gestures. A press on a thumb opens one on each distinct slider of the thumb's two
        // axes; the release closes them once the values the drag set have gone out (see
        // endDragGestures). A slider's gesture is opened and closed through its onDragStart and
        // onDragEnd, as its own drag would; one reached by two drags at once gets a single one.
        void beginDragGestures (int thumbIndex);
        void endDragGestures (int thumbIndex);
        void holdGesture (juce::Slider* slider);
        void releaseGesture (juce::Slider* slider);
        void closeGesturesOf (juce::Slider* slider);

        std::vector<juce::Slider*> x1Sliders;
        std::vector<juce::Slider*> x2Sliders;
        std::vector<juce::Slider*> x3Sliders;
        std::vector<juce::Slider*> y1Sliders;
        std::vector<juce::Slider*> y2Sliders;
        std::vector<juce::Slider*> y3Sliders;

        Thumb thumb1 { juce::Colour (0xffff9696) };
        Thumb thumb2 { juce::Colour (0xff96ff96) };
        Thumb thumb3 { juce::Colour (0xff9696ff) };

        // Guards the six lists while they change and while a thumb walks them. Every user runs on
        // the message thread, so the readers in sliderValueChanged and resized go without it.
        std::mutex slidersMutex;

        struct OpenGesture
        {
            juce::Slider* slider;
            int holders;
        };

        std::vector<OpenGesture> openGestures;
        std::array<std::vector<juce::Slider*>, 3> slidersInDrag;

    public:
        // Says whether the pointer hovers over a thumb or drags it; while it does, slider changes move
        // no thumb. Replaceable because a pad that is not on the screen (as in the tests) has no
        // pointer of its own.
        std::function<bool (const juce::Component& thumb)> isPointerOnThumb = [] (const juce::Component& thumb) {
            return thumb.isMouseOverOrDragging (false);
        };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYPad)
    };
}
