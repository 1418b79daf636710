#include "editor/CustomLNF.h"

#include "editor/SynchronousValueSource.h"

#include <cmath>

namespace juce
{
    // Single precision throughout. The slider's own colours are ignored on purpose: the knob is
    // always yellow.
    void CustomLNF::drawRotarySlider (Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float rotaryStartAngle, float rotaryEndAngle, Slider& slider)
    {
        const auto bounds = Rectangle<int> (x, y, width, height).toFloat().reduced (10.0f);
        const auto centre = bounds.getCentre();
        const auto radius = jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f;
        const auto valueAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
        const auto lineWidth = jmin (8.0f, radius * 0.5f);
        const auto arcRadius = radius - lineWidth * 0.5f;
        const PathStrokeType stroke (lineWidth, PathStrokeType::curved, PathStrokeType::rounded);

        Path track;
        track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
        g.setColour (Colours::yellow);
        g.strokePath (track, stroke);

        if (slider.isEnabled())
        {
            Path value;
            value.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, valueAngle, true);
            g.setColour (Colours::yellow);
            g.strokePath (value, stroke);
        }

        // Angles run clockwise from 12 o'clock, so a quarter turn back gives the screen angle.
        const auto quarterTurn = 1.5707964f;
        const Point<float> pointerEnd (centre.x + arcRadius * std::cos (valueAngle - quarterTurn),
                                       centre.y + arcRadius * std::sin (valueAngle - quarterTurn));

        // The pointer starts at the middle of the track's bounding box, which sits above the knob
        // centre when the range leaves a gap at the bottom.
        const auto trackCentre = track.getBounds().getCentre();
        g.setColour (Colours::yellow);
        g.drawLine (Line<float> (trackCentre, pointerEnd), lineWidth);
    }

    Label* CustomLNF::createSliderTextBox (Slider& slider)
    {
        auto* textBox = LookAndFeel_V4::createSliderTextBox (slider);
        Gui::notifyListenersSynchronously (textBox->getTextValue());
        return textBox;
    }
}
