/*
 * Checks how CustomLNF draws a rotary knob, both by the drawing calls it makes and by the pixels
 * that result. drawKnob runs drawRotarySlider once on a fresh transparent image through
 * RecordingRenderer, which notes strokes and lines while still painting them. The Knob it returns
 * holds both records, so a test can compare exact geometry with the coverage read back from the
 * alpha channel. The tests rely on call order: the track is the first stroke, the value arc, when
 * there is one, the second, and the pointer the one line.
 */
#include "editor/CustomLNF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // Renders into an image like the ordinary software renderer, and also notes the strokes and
    // lines drawn, with the colour each was drawn in.
    class RecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        // One strokePath call. The bounds are those of the path itself, before the stroke's
        // thickness and the transform are applied, so for an arc they box its middle line and not
        // its painted edge.
        struct Stroke
        {
            juce::Rectangle<float> pathBounds;
            float thickness;
            juce::Colour colour;
        };
        struct Line
        {
            juce::Line<float> line;
            float thickness;
            juce::Colour colour;
        };

        using LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

        // Stroke and line calls carry no colour of their own, so the latest fill is kept here for
        // them to be noted with.
        void setFill (const juce::FillType& newFill) override
        {
            fill = newFill;
            LowLevelGraphicsSoftwareRenderer::setFill (newFill);
        }

        // Records first, then hands on to the base class; without that second call the image would
        // stay blank and the pixel checks would have nothing to measure.
        void strokePath (const juce::Path& path, const juce::PathStrokeType& type, const juce::AffineTransform& t) override
        {
            strokes.push_back ({ path.getBounds(), type.getStrokeThickness(), fill.colour });
            LowLevelGraphicsSoftwareRenderer::strokePath (path, type, t);
        }

        void drawLineWithThickness (const juce::Line<float>& line, float thickness) override
        {
            lines.push_back ({ line, thickness, fill.colour });
            LowLevelGraphicsSoftwareRenderer::drawLineWithThickness (line, thickness);
        }

        std::vector<Stroke> strokes;
        std::vector<Line> lines;

    private:
        juce::FillType fill;
    };

    struct Knob
    {
        juce::Image image;
        std::vector<RecordingRenderer::Stroke> strokes;
        std::vector<RecordingRenderer::Line> lines;

        // Coverage from 0 to 1. JUCE returns transparent black outside the image, so a position
        // beyond its edge reads as 0.
        float alphaAt (int x, int y) const { return image.getPixelAt (x, y).getFloatAlpha(); }
    };

    // `area` is where the knob is told to draw, while only the size of `imageBounds` is used. An
    // image larger than the area lets a test see paint that strays outside it.
    Knob drawKnob (juce::Rectangle<int> area, juce::Rectangle<int> imageBounds, float sliderPos,
                   float startAngle, float endAngle, juce::Slider& slider)
    {
        // The image starts cleared, so any alpha found later was painted by the knob. The software
        // image type gives the software renderer pixel memory it can write to directly.
        Knob knob { juce::Image (juce::Image::ARGB, imageBounds.getWidth(), imageBounds.getHeight(), true,
                                 juce::SoftwareImageType()),
                    {},
                    {} };
        {
            juce::CustomLNF lookAndFeel;
            RecordingRenderer renderer (knob.image);
            juce::Graphics g (renderer);
            lookAndFeel.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          sliderPos, startAngle, endAngle, slider);
            // The records are copied out because the renderer ends with this scope; the pixels are
            // already in the knob's image, which shares its data with the renderer's.
            knob.strokes = renderer.strokes;
            knob.lines = renderer.lines;
        }
        return knob;
    }

    // Along a ray from the knob centre (cx, cy are pixel corners, the ray runs between two pixel
    // rows or columns), the painted coverage in the pixels from `from` to `to` pixels out: its sum
    // (the stroke's width where the ray crosses it square on) and its centroid (the stroke's middle).
    struct RayCoverage
    {
        float sum = 0.0f, centroid = 0.0f;
    };

    RayCoverage coverageAlong (const Knob& knob, int cx, int cy, int dx, int dy, int from, int to)
    {
        RayCoverage result;
        float moment = 0.0f;
        for (int d = from; d < to; ++d)
        {
            // The two pixels either side of the ray, d pixels out.
            const auto x = dx < 0 ? cx - 1 - d : (dx > 0 ? cx + d : cx);
            const auto y = dy < 0 ? cy - 1 - d : (dy > 0 ? cy + d : cy);
            // Averages the pair of pixels that touch the ray: the rows y - 1 and y for a
            // horizontal ray, the columns x - 1 and x for a vertical one.
            const auto a = 0.5f * (knob.alphaAt (dx != 0 ? x : x - 1, dy != 0 ? y : y - 1) + knob.alphaAt (x, y));
            result.sum += a;
            // Pixel d spans the distances d to d + 1, so its weight sits at d + 0.5.
            moment += a * ((float) d + 0.5f);
        }
        // With no paint in the span there is no middle, and the guard avoids dividing by zero.
        result.centroid = result.sum > 0.0f ? moment / result.sum : 0.0f;
        return result;
    }
}

// Full-circle range, disabled (track only) and the pointer straight up, so that the rays to the
// left, the right and down cross the track alone.
TEST (KnobLook, SizesFollowTheArea)
{
    struct Case
    {
        int width, height;
        float radius, lineWidth, arcRadius;
    };
    // The expected radius is half the shorter side less 10, the line width is half the radius but
    // at most 8, and the arc radius is the radius less half the line. For 60 x 100: 30 - 10 = 20,
    // then 8, then 16. For 40 x 40: 10, then 5, then 7.5.
    for (const auto& c : { Case { 100, 100, 40.0f, 8.0f, 36.0f }, Case { 60, 100, 20.0f, 8.0f, 16.0f },
                           Case { 52, 52, 16.0f, 8.0f, 12.0f }, Case { 40, 40, 10.0f, 5.0f, 7.5f },
                           Case { 30, 30, 5.0f, 2.5f, 3.75f } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        juce::Slider slider;
        slider.setEnabled (false);
        // The area starts away from the origin, so a knob that ignored x and y would be off centre
        // on the rays.
        const juce::Rectangle<int> area (7, 5, c.width, c.height);
        const auto knob = drawKnob (area, area.expanded (7, 5).withPosition (0, 0), 0.0f, 0.0f, 2.0f * pi, slider);

        ASSERT_EQ (knob.strokes.size(), 1u);
        EXPECT_EQ (knob.strokes[0].thickness, c.lineWidth);
        ASSERT_EQ (knob.lines.size(), 1u);
        EXPECT_EQ (knob.lines[0].thickness, c.lineWidth);

        const auto cx = area.getCentreX(), cy = area.getCentreY();
        // For 100 x 100 the ring spans 32 to 40 and the ray is read from 32 up to 41, one pixel
        // spare for a soft edge.
        const auto inner = (int) std::floor (c.arcRadius - c.lineWidth / 2.0f);
        const auto outer = (int) std::ceil (c.radius) + 1;
        for (const auto& [dx, dy] : { std::pair { -1, 0 }, std::pair { 1, 0 }, std::pair { 0, 1 } })
        {
            SCOPED_TRACE ("ray " + juce::String (dx) + ", " + juce::String (dy));
            const auto ring = coverageAlong (knob, cx, cy, dx, dy, inner, outer);
            EXPECT_NEAR (ring.sum, c.lineWidth, 0.15f);
            EXPECT_NEAR (ring.centroid, c.arcRadius, 0.15f);

            // Reads on to 5 pixels past the shorter side's edge, which the margins of 7 and 5
            // around the area keep inside the image.
            const auto beyond = coverageAlong (knob, cx, cy, dx, dy, outer, std::min (c.width, c.height) / 2 + 5);
            EXPECT_EQ (beyond.sum, 0.0f) << "nothing outside the radius";
        }
    }
}

TEST (KnobLook, AreaOfTwentyOrLessDrawsNothingVisible)
{
    // By the same sizing, 20 leaves a radius of 0 and 12 would give -4.
    for (const auto size : { 20, 12 })
    {
        juce::Slider slider;
        const auto knob = drawKnob ({ 0, 0, size, size }, { 0, 0, 40, 40 }, 0.5f, 1.2f * pi, 2.8f * pi, slider);
        for (const auto& line : knob.lines)
            EXPECT_EQ (line.thickness, 0.0f);

        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ (knob.image.getPixelAt (x, y).getAlpha(), 0) << "at " << x << ", " << y;
    }
}

// 100 x 100 with the range 1.2 pi to 2.8 pi: half way is straight up, 36 above the centre (50, 50).
TEST (KnobLook, PointerRunsFromTheTrackBoxCentreToTheValueOnTheArc)
{
    juce::Slider slider;
    const auto knob = drawKnob ({ 0, 0, 100, 100 }, { 0, 0, 100, 100 }, 0.5f, 1.2f * pi, 2.8f * pi, slider);

    ASSERT_EQ (knob.lines.size(), 1u);
    ASSERT_EQ (knob.strokes.size(), 2u);
    const auto& pointer = knob.lines[0].line;
    EXPECT_NEAR (pointer.getEndX(), 50.0f, 1.0e-4f);
    EXPECT_NEAR (pointer.getEndY(), 14.0f, 1.0e-4f);
    EXPECT_EQ (pointer.getStart(), knob.strokes[0].pathBounds.getCentre());
    // The track is drawn as a polyline, so its box is symmetric only to within a hair.
    EXPECT_NEAR (pointer.getStartX(), 50.0f, 0.01f);
    // The range leaves a gap at the bottom, so the track's box is not centred on the knob. It runs
    // from 36 above the centre to 0.809 x 36 below it (the cosine of 0.2 pi), which puts its
    // middle about 0.095 x 36 above, near y = 46.6.
    EXPECT_NEAR (pointer.getStartY(), 50.0f - 0.095f * 36.0f, 0.05f);

    // On the pixels: an 8-pixel-wide vertical bar that stops short of the knob centre.
    for (const auto x : { 46, 49, 50, 53 })
        EXPECT_GT (knob.alphaAt (x, 30), 0.95f) << x;
    // The bar covers x from 46 to 54, so columns 45 and 54 are the first ones clear of it.
    EXPECT_LT (knob.alphaAt (45, 30), 0.05f);
    EXPECT_LT (knob.alphaAt (54, 30), 0.05f);
    EXPECT_GT (knob.alphaAt (49, 45), 0.95f);
    EXPECT_EQ (knob.alphaAt (49, 48), 0.0f);
    EXPECT_EQ (knob.alphaAt (50, 49), 0.0f);
}

TEST (KnobLook, ValueArcAndPointerFollowTheSliderPosition)
{
    const auto start = 1.2f * pi, end = 2.8f * pi;
    struct Case
    {
        float sliderPos, angle;
    };
    // The angle is start + position x (end - start): 0.25 gives 1.2 pi + 0.25 x 1.6 pi = 1.6 pi.
    for (const auto& c : { Case { 0.0f, start }, Case { 1.0f, end }, Case { 0.25f, 1.6f * pi } })
    {
        SCOPED_TRACE (c.sliderPos);
        juce::Slider slider;
        const auto knob = drawKnob ({ 0, 0, 100, 100 }, { 0, 0, 100, 100 }, c.sliderPos, start, end, slider);

        ASSERT_EQ (knob.lines.size(), 1u);
        const auto tip = knob.lines[0].line.getEnd();
        // Angles run clockwise from straight up, hence sine for x and minus cosine for y.
        EXPECT_NEAR (tip.x, 50.0 + 36.0 * std::sin ((double) c.angle), 1.0e-3);
        EXPECT_NEAR (tip.y, 50.0 - 36.0 * std::cos ((double) c.angle), 1.0e-3);

        ASSERT_EQ (knob.strokes.size(), 2u);
        const auto valueArc = knob.strokes[1].pathBounds;
        // The tip lies on the edge of the box, and contains() leaves out the right and bottom
        // edges, so the box is grown by a hair. At position 0 this also gives the empty box some
        // size.
        EXPECT_TRUE (valueArc.expanded (1.0e-3f).contains (tip)) << "the value arc reaches the pointer";
        if (c.sliderPos == 1.0f)
        {
            EXPECT_EQ (valueArc, knob.strokes[0].pathBounds) << "the value arc covers the whole track";
        }
        if (c.sliderPos == 0.0f)
        {
            EXPECT_TRUE (valueArc.isEmpty()) << "the value arc starts and ends at the start angle";
        }
    }
}

TEST (KnobLook, DisabledSliderHasNoValueArc)
{
    // Half way: the value arc covers the track's left half. Drawn over the track in the same yellow,
    // it shows only in the anti-aliased edges, which it makes more opaque.
    juce::Slider enabled, disabled;
    disabled.setEnabled (false);
    const auto on = drawKnob ({ 0, 0, 100, 100 }, { 0, 0, 100, 100 }, 0.5f, 1.2f * pi, 2.8f * pi, enabled);
    const auto off = drawKnob ({ 0, 0, 100, 100 }, { 0, 0, 100, 100 }, 0.5f, 1.2f * pi, 2.8f * pi, disabled);

    EXPECT_EQ (on.strokes.size(), 2u);
    EXPECT_EQ (off.strokes.size(), 1u);
    EXPECT_EQ (off.lines.size(), 1u) << "the pointer stays";

    const auto alphaSum = [] (const Knob& knob, int fromX, int toX) {
        float sum = 0.0f;
        for (int y = 0; y < 100; ++y)
            for (int x = fromX; x < toX; ++x)
                sum += knob.alphaAt (x, y);
        return sum;
    };
    // Columns 45 to 54 are left out because the pointer stands there. A second pass turns an edge
    // pixel of alpha 0.5 into 0.75, and those gains must add up to more than one full pixel on the
    // left and to nothing on the right.
    EXPECT_GT (alphaSum (on, 0, 45), alphaSum (off, 0, 45) + 1.0f);
    EXPECT_EQ (alphaSum (on, 55, 100), alphaSum (off, 55, 100));
}

TEST (KnobLook, AlwaysYellowWhateverTheSliderColours)
{
    juce::Slider slider;
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::blue);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::green);
    const auto knob = drawKnob ({ 0, 0, 100, 100 }, { 0, 0, 100, 100 }, 0.3f, 1.2f * pi, 2.8f * pi, slider);

    for (const auto& s : knob.strokes)
        EXPECT_EQ (s.colour, juce::Colour (0xffffff00));
    for (const auto& l : knob.lines)
        EXPECT_EQ (l.colour, juce::Colour (0xffffff00));

    int painted = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (const auto pixel = knob.image.getPixelAt (x, y); pixel.getAlpha() > 0)
            {
                ++painted;
                // Soft edges differ only in alpha, so the colour is compared with its alpha set to
                // full.
                ASSERT_EQ (pixel.withAlpha ((juce::uint8) 255), juce::Colour (0xffffff00)) << "at " << x << ", " << y;
            }
    // Keeps the loop from passing on a blank image. The track alone covers about 1.6 pi x 36 x 8,
    // or 1450 pixels.
    EXPECT_GT (painted, 1000);
}
