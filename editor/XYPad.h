#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Gui
{
    // A pad with three round thumbs. Each thumb stands for two axes, its horizontal and its vertical
    // position; sliders registered on an axis follow the thumb when it is dragged, and the thumb
    // follows the first slider of each of its axes when that slider's value changes.
    // The pad paints nothing itself: only the thumbs show, over whatever lies behind it.
    //
    // Each axis is also a control of its own for the keyboard and screen readers (AxisControl):
    // an invisible slider that presents the first slider registered on the axis. The thumb of a
    // focused control shows a ring, and a mouse click on a thumb leaves the keyboard focus alone.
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

        class AxisControl;

        class Thumb : public juce::Component
        {
        public:
            // Which of the thumb's two axes has the keyboard focus, if either.
            enum class FocusMark
            {
                none,
                horizontal,
                vertical
            };

            explicit Thumb (juce::Colour colour);

            void mouseDown (const juce::MouseEvent& e) override;
            void mouseDrag (const juce::MouseEvent& e) override;
            void paint (juce::Graphics& g) override;
            void mouseUp (const juce::MouseEvent& e) override;
            void mouseExit (const juce::MouseEvent& e) override;
            void moved() override;

            // A ring round the thumb's edge and a double arrow across it, horizontal or vertical;
            // nothing drawn without a mark.
            void setFocusMark (FocusMark mark);
            FocusMark getFocusMark() const { return focusMark; }

            // Called after every drag step with the thumb's top-left corner in the pad's coordinates.
            std::function<void (juce::Point<double>)> moveCallback;

            // Called when a mouse button goes down on the thumb, when it comes up again, and when
            // the pointer leaves the thumb.
            std::function<void()> pressCallback;
            std::function<void()> releaseCallback;
            std::function<void()> exitCallback;

            // Called whenever the thumb's position changes, whatever moved it.
            std::function<void()> movedCallback;

        private:
            void paintDisc (juce::Graphics& g);

            juce::Colour colour;
            FocusMark focusMark = FocusMark::none;
            juce::Image disc;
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
        void paintOverChildren (juce::Graphics& g) override;
        bool keyPressed (const juce::KeyPress& key) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        // A keyboard or screen-reader step along an axis, as a share of the thumb's travel (never
        // less than one interval of the slider), or to either end of the range.
        struct Step
        {
            enum class Kind
            {
                byShare,
                toMinimum,
                toMaximum
            };

            Kind kind;
            double share = 0.0;
        };

        static constexpr double smallStep = 0.01, fineStep = 0.001, largeStep = 0.1;

    private:
        static constexpr int thumbSize = 40;

        // Keyboard and screen-reader changes: every slider on the axis, and the thumb moves at once,
        // even under a resting pointer. A screen reader's value is one complete gesture. A run of
        // key presses on an axis is one gesture on each slider it changes, so that hosts record it
        // as they record a drag: opened by the first press that changes the slider, kept open while
        // presses keep coming or the key stays down, and closed once the key is up and keyRunPause
        // passes without another press, when the focus leaves the control, or when the pad goes.
        void stepAxis (Axis axis, Step step, int keyCode);
        void setAxisValue (Axis axis, double value);
        void setSliderAsOneGesture (juce::Slider& slider, double value);
        void setSliderInKeyRun (juce::Slider& slider, double value);
        void endKeyRun();
        void checkKeyRun();
        juce::Slider* presentedSlider (Axis axis);
        double travelAlong (Axis axis) const;
        void moveThumbsFor (juce::Slider* slider);
        void moveThumb (Thumb& t, juce::Point<int> topLeft, bool pointerOnPad);
        bool isPointerOnPad() const;
        void refreshAxisControl (Axis axis);
        void showFocusMarks();
        void fitAxisControlsTo (int thumbIndex);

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

        static constexpr juce::uint32 keyRunPause = 500; // milliseconds
        std::vector<juce::Slider*> slidersInKeyRun;
        std::optional<Axis> keyRunAxis;
        int keyRunKeyCode = 0;
        juce::uint32 keyRunLastActivity = 0;

        struct KeyRunTimer : juce::Timer
        {
            std::function<void()> onTick;
            void timerCallback() override { onTick(); }
        };
        KeyRunTimer keyRunTimer;

        // In focus order: X1, Y1, X2, Y2, X3, Y3.
        std::array<std::unique_ptr<AxisControl>, 6> axisControls;
        AxisControl& controlOf (Axis axis);

    public:
        // Says whether the pointer hovers over a thumb or drags it; while it does, slider changes move
        // no thumb. Replaceable because a pad that is not on the screen (as in the tests) has no
        // pointer of its own.
        std::function<bool (const juce::Component& thumb)> isPointerOnThumb = [] (const juce::Component& thumb) {
            return thumb.isMouseOverOrDragging (false);
        };

        // Posts an accessibility event for a control. Replaceable because JUCE has no native
        // accessibility on Linux, where the tests run, to receive it.
        std::function<void (const juce::AccessibilityHandler&, juce::AccessibilityEvent)> postAccessibilityEvent =
            [] (const juce::AccessibilityHandler& handler, juce::AccessibilityEvent event) {
                handler.notifyAccessibilityEvent (event);
            };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYPad)
    };
}
