#include "editor/EditorTestSupport.h"
#include "editor/XYPad.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Axis = Gui::XYPad::Axis;
using testing_support::deliverAsyncMessages;
using testing_support::dragThumbTo;
using testing_support::NotificationCounter;

namespace
{
    // The editor's pad: 350 x 250, so the thumbs travel 0..310 across and 0..210 down, and sit at
    // (155, 105) when centred.
    class XYPadTest : public testing::Test
    {
    protected:
        XYPadTest()
        {
            for (auto* slider : { &a, &b })
            {
                slider->setRange (0.0, 1.0);
                slider->setValue (0.25, juce::dontSendNotification);
            }
        }

        ~XYPadTest() override
        {
            pad.deregisterSlider (&a);
            pad.deregisterSlider (&b);
        }

        Gui::XYPad::Thumb& thumb (int number) { return testing_support::thumbOf (pad, number - 1); }

        void layOut (int width = 350, int height = 250) { pad.setBounds (0, 0, width, height); }

        juce::Slider a, b;
        Gui::XYPad pad;
    };

    const juce::Point<int> centred { 155, 105 };
}

namespace
{
    // Writes what the pad does to its sliders into one log, in order: "+a" and "-a" for a gesture
    // opened and closed on slider a, "a" for a value change that reached its listeners.
    struct GestureLog
    {
        void watch (juce::Slider& slider, const std::string& name)
        {
            slider.onDragStart = [this, name] { entries.push_back ("+" + name); };
            slider.onDragEnd = [this, name] { entries.push_back ("-" + name); };
            slider.onValueChange = [this, name] { entries.push_back (name); };
        }

        std::vector<std::string> entries;
    };

    void releaseThumb (Gui::XYPad::Thumb& thumb)
    {
        const juce::Point<float> grab (20.0f, 20.0f);
        thumb.mouseUp (testing_support::mouseEventOn (thumb, grab, grab, false));
    }

    void leaveThumb (Gui::XYPad::Thumb& thumb)
    {
        const juce::Point<float> outside (-5.0f, -5.0f);
        thumb.mouseExit (testing_support::mouseEventOn (thumb, outside, outside, false));
    }
}

TEST_F (XYPadTest, SliderValuePlacesItsThumb)
{
    struct Case
    {
        Axis axis;
        double value;
        juce::Point<int> topLeft;
    };
    for (const auto& c : { Case { Axis::X1, 0.0, { 0, 105 } }, Case { Axis::X1, 1.0, { 310, 105 } },
                           Case { Axis::X1, 0.5, { 155, 105 } }, Case { Axis::Y1, 1.0, { 155, 0 } },
                           Case { Axis::Y1, 0.0, { 155, 210 } }, Case { Axis::X3, 1.0, { 310, 105 } },
                           Case { Axis::Y2, 0.0, { 155, 210 } } })
    {
        Gui::XYPad freshPad;
        juce::Slider slider;
        slider.setRange (0.0, 1.0);
        slider.setValue (0.25, juce::dontSendNotification);
        freshPad.setBounds (0, 0, 350, 250);
        freshPad.registerSlider (&slider, c.axis);

        slider.setValue (c.value, juce::sendNotificationSync);

        const auto moved = static_cast<int> (c.axis) % 3;
        for (int t = 0; t < 3; ++t)
        {
            const auto& th = testing_support::thumbOf (freshPad, t);
            EXPECT_EQ (th.getPosition(), t == moved ? c.topLeft : centred) << "case value " << c.value << ", thumb " << t + 1;
            EXPECT_EQ (th.getWidth(), 40);
            EXPECT_EQ (th.getHeight(), 40);
        }

        freshPad.deregisterSlider (&slider);
    }
}

TEST_F (XYPadTest, ThumbDragSetsItsSlidersAcrossTheirRange)
{
    layOut();
    pad.registerSlider (&a, Axis::X1);
    pad.registerSlider (&b, Axis::Y1);

    struct Case
    {
        juce::Point<int> target, landsAt;
        double x, y;
    };
    for (const auto& c : { Case { { 310, 210 }, { 310, 210 }, 1.0, 0.0 },
                           Case { { 0, 0 }, { 0, 0 }, 0.0, 1.0 },
                           Case { { 62, 42 }, { 62, 42 }, 0.2, 0.8 },
                           Case { { 500, -90 }, { 310, 0 }, 1.0, 1.0 }, // held inside the pad
                           Case { { -50, 400 }, { 0, 210 }, 0.0, 0.0 } })
    {
        dragThumbTo (thumb (1), c.target);
        EXPECT_EQ (thumb (1).getPosition(), c.landsAt);
        EXPECT_DOUBLE_EQ (a.getValue(), c.x);
        EXPECT_DOUBLE_EQ (b.getValue(), c.y);
    }

    EXPECT_EQ (thumb (2).getPosition(), centred);
    EXPECT_EQ (thumb (3).getPosition(), centred);
}

TEST_F (XYPadTest, DragNotifiesSliderListenersLater)
{
    layOut();
    pad.registerSlider (&a, Axis::X1);
    NotificationCounter counter;
    a.addListener (&counter);

    dragThumbTo (thumb (1), { 62, 42 });
    EXPECT_DOUBLE_EQ (a.getValue(), 0.2);
    EXPECT_EQ (counter.count, 0);

    deliverAsyncMessages();
    EXPECT_EQ (counter.count, 1);
    a.removeListener (&counter);
}

TEST_F (XYPadTest, ClickWithoutMovementChangesNoSlider)
{
    layOut();
    pad.registerSlider (&a, Axis::X1);
    pad.registerSlider (&b, Axis::Y1);

    // After a click the pointer still rests on the thumb, which keeps the thumbs where they are.
    pad.isPointerOnThumb = [this] (const juce::Component& t) { return &t == &thumb (1); };

    const juce::Point<float> grab (3.0f, 30.0f);
    thumb (1).mouseDown (testing_support::mouseEventOn (thumb (1), grab, grab, false));
    thumb (1).mouseUp (testing_support::mouseEventOn (thumb (1), grab, grab, false));
    deliverAsyncMessages();

    EXPECT_EQ (a.getValue(), 0.25);
    EXPECT_EQ (b.getValue(), 0.25);
    EXPECT_EQ (thumb (1).getPosition(), centred) << "a mapping from (155, 105) would have given 0.5";
}

TEST_F (XYPadTest, LayoutCentresThumbsThenFollowsTheFirstSliderOnEachAxis)
{
    layOut();
    pad.setVisible (true);
    for (int t = 1; t <= 3; ++t)
        EXPECT_EQ (thumb (t).getBounds(), juce::Rectangle<int> (155, 105, 40, 40));
    EXPECT_EQ (pad.getComponentAt (175, 125), &thumb (3)) << "the thumb added last is in front";

    juce::Slider later;
    later.setRange (0.0, 1.0);
    later.setValue (0.9, juce::dontSendNotification);
    a.setValue (0.2, juce::dontSendNotification);
    pad.registerSlider (&a, Axis::X1);
    pad.registerSlider (&later, Axis::X1);
    pad.registerSlider (&b, Axis::Y2);

    // Registering moves nothing; the next layout does, from the first slider of each axis only.
    EXPECT_EQ (thumb (1).getPosition(), centred);
    pad.resized();
    EXPECT_EQ (thumb (1).getPosition(), juce::Point<int> (62, 105));
    EXPECT_EQ (thumb (2).getPosition(), juce::Point<int> (155, 157));
    EXPECT_EQ (thumb (3).getPosition(), centred);

    // A later slider on the axis still moves the thumb when its own value changes.
    later.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (thumb (1).getPosition(), juce::Point<int> (310, 105));
    pad.deregisterSlider (&later);
}

TEST_F (XYPadTest, HoveringAnyThumbFreezesAllThumbs)
{
    layOut();
    pad.registerSlider (&a, Axis::X1);
    pad.registerSlider (&b, Axis::Y3);

    const juce::Component* underPointer = &thumb (2);
    pad.isPointerOnThumb = [&underPointer] (const juce::Component& t) { return &t == underPointer; };

    a.setValue (1.0, juce::sendNotificationSync);
    b.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (thumb (1).getPosition(), centred);
    EXPECT_EQ (thumb (3).getPosition(), centred);

    // Moving on to another thumb keeps them frozen; leaving the last one brings every thumb to
    // where its sliders' values put it.
    underPointer = &thumb (3);
    leaveThumb (thumb (2));
    EXPECT_EQ (thumb (1).getPosition(), centred);

    underPointer = nullptr;
    leaveThumb (thumb (3));
    EXPECT_EQ (thumb (1).getPosition(), juce::Point<int> (310, 105));
    EXPECT_EQ (thumb (3).getPosition(), juce::Point<int> (155, 210));
    EXPECT_EQ (thumb (2).getPosition(), centred);
}

TEST_F (XYPadTest, AThawedPadMovesOnlyWhatTheNextChangeMoves)
{
    layOut();
    pad.registerSlider (&a, Axis::X1);
    pad.registerSlider (&b, Axis::Y3);

    const juce::Component* underPointer = &thumb (2);
    pad.isPointerOnThumb = [&underPointer] (const juce::Component& t) { return &t == underPointer; };
    b.setValue (0.0, juce::sendNotificationSync);

    // The freeze ends without the pointer leaving a thumb (the hook alone changes).
    underPointer = nullptr;
    a.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (thumb (1).getPosition(), juce::Point<int> (0, 105));
    EXPECT_EQ (thumb (3).getPosition(), centred) << "only the next change moves a thumb";
}

TEST_F (XYPadTest, DraggedThumbFollowsOnlyTheMouse)
{
    // With a step of 0.1 the slider's echo of a drag to 100 is 0.3, which would put the thumb at 93.
    a.setRange (0.0, 1.0, 0.1);
    a.setValue (0.0, juce::dontSendNotification);
    layOut();
    pad.registerSlider (&a, Axis::X1);

    const juce::Component* dragged = nullptr;
    pad.isPointerOnThumb = [&dragged] (const juce::Component& t) { return &t == dragged; };

    dragged = &thumb (1);
    dragThumbTo (thumb (1), { 100, 105 });
    deliverAsyncMessages();
    EXPECT_DOUBLE_EQ (a.getValue(), 0.3);
    EXPECT_EQ (thumb (1).getX(), 100);

    // The same drag without the pointer on the thumb: the echo snaps it to the slider's step.
    dragged = nullptr;
    dragThumbTo (thumb (1), { 0, 105 });
    dragThumbTo (thumb (1), { 100, 105 });
    deliverAsyncMessages();
    EXPECT_EQ (thumb (1).getX(), 93);
}

TEST_F (XYPadTest, SliderOnBothAxesOfOneThumb)
{
    layOut();
    pad.registerSlider (&a, Axis::X1);
    pad.registerSlider (&a, Axis::Y1);

    a.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (thumb (1).getPosition(), juce::Point<int> (310, 105)) << "moves horizontally only";

    dragThumbTo (thumb (1), { 62, 42 });
    EXPECT_DOUBLE_EQ (a.getValue(), 0.8) << "set from x first, then from y";
}

TEST_F (XYPadTest, SliderOnTwoThumbs)
{
    layOut();
    pad.registerSlider (&a, Axis::X1);
    pad.registerSlider (&a, Axis::X2);

    a.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (thumb (1).getPosition(), juce::Point<int> (310, 105));
    EXPECT_EQ (thumb (2).getPosition(), juce::Point<int> (310, 105));
    EXPECT_EQ (thumb (3).getPosition(), centred);

    dragThumbTo (thumb (2), { 62, 0 });
    EXPECT_DOUBLE_EQ (a.getValue(), 0.2);
    dragThumbTo (thumb (1), { 0, 0 });
    EXPECT_DOUBLE_EQ (a.getValue(), 0.0);
}

TEST_F (XYPadTest, OneDeregistrationRemovesEveryEntryOfASlider)
{
    layOut();
    pad.registerSlider (&a, Axis::X1);
    pad.registerSlider (&a, Axis::X1);
    pad.registerSlider (&a, Axis::Y2);
    pad.registerSlider (&b, Axis::X1);

    dragThumbTo (thumb (1), { 62, 105 });
    EXPECT_DOUBLE_EQ (a.getValue(), 0.2);

    pad.deregisterSlider (&a);

    a.setValue (1.0, juce::sendNotificationSync);
    pad.sliderValueChanged (&a);
    EXPECT_EQ (thumb (1).getPosition(), juce::Point<int> (62, 105));
    EXPECT_EQ (thumb (2).getPosition(), centred);

    dragThumbTo (thumb (1), { 0, 105 });
    dragThumbTo (thumb (2), { 0, 210 });
    EXPECT_EQ (a.getValue(), 1.0);
    EXPECT_EQ (b.getValue(), 0.0) << "the slider left on the axis is still set";
}

TEST_F (XYPadTest, DeregisteringAnUnknownSliderChangesNothing)
{
    layOut();
    pad.registerSlider (&a, Axis::X1);
    NotificationCounter counter;
    b.addListener (&counter);

    pad.deregisterSlider (&b);

    b.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (counter.count, 1) << "the slider's own listeners stay";
    a.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (thumb (1).getX(), 310);
    dragThumbTo (thumb (1), { 62, 105 });
    EXPECT_DOUBLE_EQ (a.getValue(), 0.2);
    b.removeListener (&counter);
}

// A pad no larger than a thumb along an axis leaves the thumb no travel there: that axis neither
// moves its thumb nor sets its sliders, and the other axis works as usual.
TEST_F (XYPadTest, PadWithoutTravelLeavesThumbsAndSlidersAlone)
{
    // laidOut: centred along an axis without travel, else where 0.25 puts it.
    struct Case
    {
        int width, height;
        bool horizontalTravel, verticalTravel;
        juce::Point<int> laidOut;
    };
    for (const auto& c : { Case { 40, 40, false, false, { 0, 0 } }, Case { 30, 30, false, false, { -5, -5 } },
                           Case { 30, 250, false, true, { -5, 157 } }, Case { 350, 40, true, false, { 77, 0 } },
                           Case { 10, 20, false, false, { -15, -10 } } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        a.setValue (0.25, juce::dontSendNotification);
        b.setValue (0.25, juce::dontSendNotification);
        Gui::XYPad small;
        small.registerSlider (&a, Axis::X1);
        small.registerSlider (&b, Axis::Y1);
        small.setBounds (0, 0, c.width, c.height);

        auto& t = testing_support::thumbOf (small, 0);
        const auto laidOut = c.laidOut;
        EXPECT_EQ (t.getPosition(), laidOut);

        a.setValue (1.0, juce::sendNotificationSync);
        b.setValue (1.0, juce::sendNotificationSync);
        EXPECT_EQ (t.getX(), c.horizontalTravel ? c.width - 40 : laidOut.x);
        EXPECT_EQ (t.getY(), c.verticalTravel ? 0 : laidOut.y);

        a.setValue (0.5, juce::dontSendNotification);
        b.setValue (0.5, juce::dontSendNotification);
        dragThumbTo (t, { 0, c.height });
        EXPECT_EQ (a.getValue(), c.horizontalTravel ? 0.0 : 0.5);
        EXPECT_EQ (b.getValue(), c.verticalTravel ? 0.0 : 0.5);

        small.deregisterSlider (&a);
        small.deregisterSlider (&b);
    }
}

// A slider whose minimum equals its maximum has no span to map: the thumb stays where it is, and a
// drag leaves the slider at its only value.
TEST_F (XYPadTest, SliderWithoutSpanLeavesItsThumbAlone)
{
    juce::Slider fixed;
    fixed.setRange (5.0, 5.0);
    layOut();
    pad.registerSlider (&fixed, Axis::X1);
    pad.registerSlider (&fixed, Axis::Y2);

    pad.sliderValueChanged (&fixed);
    pad.resized();
    EXPECT_EQ (thumb (1).getPosition(), centred);
    EXPECT_EQ (thumb (2).getPosition(), centred);

    dragThumbTo (thumb (1), { 62, 0 });
    dragThumbTo (thumb (2), { 62, 0 });
    EXPECT_EQ (fixed.getValue(), 5.0);
    pad.deregisterSlider (&fixed);
}

TEST_F (XYPadTest, DragIsOneGesturePerSliderAroundEveryValueItSets)
{
    using Log = std::vector<std::string>;
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::Slider*, Axis>> registrations;
        std::vector<juce::Point<int>> steps;
        Log expected;
    };

    const std::vector<Case> cases {
        { "one slider per axis", { { &a, Axis::X1 }, { &b, Axis::Y1 } }, { { 62, 42 }, { 310, 0 } }, { "+a", "+b", "a", "b", "a", "b", "-a", "-b" } },
        { "registered twice, and on both axes", { { &a, Axis::X1 }, { &a, Axis::X1 }, { &a, Axis::Y1 } }, { { 62, 42 } }, { "+a", "a", "-a" } },
        { "a click without movement", { { &a, Axis::X1 }, { &b, Axis::Y1 } }, {}, { "+a", "+b", "-a", "-b" } },
        { "a slider on another thumb only", { { &a, Axis::X2 }, { &b, Axis::Y1 } }, { { 62, 42 } }, { "+b", "b", "-b" } },
    };

    for (const auto& c : cases)
    {
        Gui::XYPad freshPad;
        freshPad.setBounds (0, 0, 350, 250);
        for (auto [slider, axis] : c.registrations)
            freshPad.registerSlider (slider, axis);

        GestureLog log;
        log.watch (a, "a");
        log.watch (b, "b");

        auto& t = testing_support::thumbOf (freshPad, 0);
        const juce::Point<float> grab (20.0f, 20.0f);
        t.mouseDown (testing_support::mouseEventOn (t, grab, grab, false));
        for (auto step : c.steps)
        {
            t.mouseDrag (testing_support::mouseEventOn (t, grab + (step - t.getPosition()).toFloat(), grab, true));
            deliverAsyncMessages();
        }

        // The last step's values are still on their way when the button comes up.
        releaseThumb (t);
        deliverAsyncMessages();
        EXPECT_EQ (log.entries, c.expected) << c.name;

        freshPad.deregisterSlider (&a);
        freshPad.deregisterSlider (&b);
        a.onDragStart = a.onDragEnd = a.onValueChange = nullptr;
        b.onDragStart = b.onDragEnd = b.onValueChange = nullptr;
    }
}

TEST_F (XYPadTest, DeregisteringMidDragClosesTheGestureOnce)
{
    layOut();
    pad.registerSlider (&a, Axis::X1);
    pad.registerSlider (&b, Axis::Y1);
    GestureLog log;
    log.watch (a, "a");
    log.watch (b, "b");

    dragThumbTo (thumb (1), { 62, 42 });
    pad.deregisterSlider (&a);
    releaseThumb (thumb (1));
    deliverAsyncMessages();

    // a's gesture closes at once; its last value, set before it left, still reaches its own listeners.
    EXPECT_EQ (log.entries, (std::vector<std::string> { "+a", "+b", "-a", "a", "b", "-b" }));
}

TEST_F (XYPadTest, ReleaseAwayFromTheThumbBringsItToItsSlidersValue)
{
    // With a step of 0.1 a drag to 100 sets 0.3: the thumb that followed the mouse to 100 goes to
    // the value's place, 93, once the drag is over and the pointer is not on it.
    a.setRange (0.0, 1.0, 0.1);
    layOut();
    pad.registerSlider (&a, Axis::X1);

    const juce::Component* dragged = &thumb (1);
    pad.isPointerOnThumb = [&dragged] (const juce::Component& t) { return &t == dragged; };

    dragThumbTo (thumb (1), { 100, 105 });
    deliverAsyncMessages();
    EXPECT_EQ (thumb (1).getX(), 100);

    dragged = nullptr;
    releaseThumb (thumb (1));
    EXPECT_EQ (thumb (1).getX(), 93);
}

// A thumb lays its disc on from an image of its own. Wherever it stands in the window, drawn whole
// or through some of a window's repaint rectangles, each pixel inside them is the one that filling
// the whole ellipse there leaves, and nothing outside is touched. (A fill of the ellipse itself
// through such a clip can leave a column of slightly blended pixels along a rectangle's edge.)
TEST (XYPadThumb, DiscLaidOnFromItsImageIsTheWholeFilledEllipsePixelForPixel)
{
    juce::Random random (23);
    juce::Image background (juce::Image::ARGB, 200, 150, false, juce::SoftwareImageType());
    for (int y = 0; y < background.getHeight(); ++y)
        for (int x = 0; x < background.getWidth(); ++x)
            background.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));

    for (const auto colour : { juce::Colour (0xffff9696), juce::Colour (0xff96ff96), juce::Colour (0xff9696ff) })
    {
        Gui::XYPad::Thumb thumb (colour);
        thumb.setSize (40, 40);

        for (int n = 0; n < 200; ++n)
        {
            const juce::Point<int> at (random.nextInt (161), random.nextInt (111));
            juce::RectangleList<int> clip (background.getBounds());
            if (n % 2 == 1)
            {
                clip.clear();
                for (int r = 0; r < 3; ++r)
                    clip.add ({ at.x + random.nextInt (40), at.y + random.nextInt (40), 1 + random.nextInt (30), 1 + random.nextInt (30) });
            }

            auto whole = background.createCopy(), actual = background.createCopy();
            {
                juce::Graphics g (whole);
                g.setOrigin (at);
                g.setColour (colour);
                g.fillEllipse (0.0f, 0.0f, 40.0f, 40.0f);
            }
            {
                juce::Graphics g (actual);
                g.reduceClipRegion (clip);
                g.setOrigin (at);
                thumb.paint (g);
            }

            for (int y = 0; y < background.getHeight(); ++y)
                for (int x = 0; x < background.getWidth(); ++x)
                    ASSERT_EQ (actual.getPixelAt (x, y), (clip.containsPoint ({ x, y }) ? whole : background).getPixelAt (x, y))
                        << "pixel (" << x << ", " << y << ") of a thumb at " << at.toString() << (n % 2 == 1 ? ", through rectangles" : "");
        }
    }
}
