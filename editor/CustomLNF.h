#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
    // The plug-in's look: rotary sliders become three yellow strokes (the track arc, the value arc
    // and a pointer). Everything else is LookAndFeel_V4 with its default colours. A slider's text
    // box tells the listeners of its text of a change at once, not in a posted message.
    class CustomLNF : public LookAndFeel_V4
    {
    public:
        CustomLNF() = default;
        ~CustomLNF() override = default;

        void drawRotarySlider (Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, Slider& slider) override;

        Label* createSliderTextBox (Slider& slider) override;
    };
}
