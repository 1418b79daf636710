#include "editor/CustomLNF.h"
#include "editor/EditorTestSupport.h"
#include "editor/PluginEditor.h"
#include "editor/XYPad.h"
#include "support/ProcessorHelpers.h"

#include "BackgroundData.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

using testing_support::deliverAsyncMessages;
using testing_support::EditorWindow;
using testing_support::openEditor;
using testing_support::padOf;
using testing_support::parameterValue;
using testing_support::setParameter;
using testing_support::thumbPositions;

namespace
{
    bool containsASlider (juce::Component& component)
    {
        for (auto* child : component.getChildren())
            if (dynamic_cast<juce::Slider*> (child) != nullptr || containsASlider (*child))
                return true;
        return false;
    }

    bool defaultIsOurs()
    {
        return dynamic_cast<juce::CustomLNF*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
    }

    const std::map<juce::String, float> defaults {
        { "detuneKnob", 0.0f }, { "bitDepthKnob", 16.0f }, { "modFreqKnob", 5.0f }, { "modDepthKnob", 0.5f }, { "saturationKnob", 1.0f }, { "dryWetKnob", 0.5f }
    };
}

TEST (Editor, OpensAt400By300WithThePadAsItsOnlyChild)
{
    AudioPluginAudioProcessor processor;
    ASSERT_TRUE (processor.hasEditor());
    auto editor = openEditor (processor);

    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
    EXPECT_FALSE (editor->isResizable());
    ASSERT_EQ (editor->getNumChildComponents(), 1);
    ASSERT_NE (dynamic_cast<Gui::XYPad*> (editor->getChildComponent (0)), nullptr);
    EXPECT_EQ (padOf (*editor).getBounds(), juce::Rectangle<int> (25, 25, 350, 250));
    EXPECT_TRUE (padOf (*editor).isVisible());
    EXPECT_FALSE (containsASlider (*editor)) << "the sliders are never part of the window";
}

// In a snapshot (an RGB image, as the editor is opaque) and in an ARGB image such as a window's back
// buffer on Linux, into which the picture's RGB rows are copied pixel by pixel.
TEST (Editor, ShowsThePictureWithTheThumbsOverIt)
{
    AudioPluginAudioProcessor processor;
    auto editor = openEditor (processor);
    const auto picture = juce::ImageCache::getFromMemory (background::background_png, background::background_pngSize);
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
    ASSERT_EQ (picture.getFormat(), juce::Image::RGB);

    juce::Image backBuffer (juce::Image::ARGB, 400, 300, true, juce::SoftwareImageType());
    {
        juce::Graphics g (backBuffer);
        editor->paintEntireComponent (g, false);
    }

    for (const auto& shot : { editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), backBuffer })
    {
        SCOPED_TRACE (shot.getFormat() == juce::Image::ARGB ? "ARGB back buffer" : "snapshot");

        // At the default values: red at (155, 0), green at (42, 105) and blue at (0, 105) in the pad.
        const juce::Rectangle<int> thumbs[] { { 180, 25, 40, 40 }, { 67, 130, 40, 40 }, { 25, 130, 40, 40 } };
        const juce::Colour colours[] { juce::Colour (0xffff9696), juce::Colour (0xff96ff96), juce::Colour (0xff9696ff) };
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ (shot.getPixelAt (thumbs[t].getCentreX(), thumbs[t].getCentreY()), colours[t]) << "thumb " << t + 1;

        int differing = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                if (! (thumbs[0].contains (x, y) || thumbs[1].contains (x, y) || thumbs[2].contains (x, y)))
                    differing += shot.getPixelAt (x, y) != picture.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "outside the thumbs the window is the picture, pixel for pixel";
    }
}

// A window repaints only its repaint region: a list of rectangles. Inside them the pixels are the
// ones a whole paint gives; outside them nothing is touched.
TEST (Editor, RepaintOfSomeRectanglesDrawsExactlyThoseOfTheWholePicture)
{
    AudioPluginAudioProcessor processor;
    auto editor = openEditor (processor);

    juce::Image whole (juce::Image::ARGB, 400, 300, true, juce::SoftwareImageType());
    {
        juce::Graphics g (whole);
        editor->paintEntireComponent (g, false);
    }

    // Around a whole thumb (as a moved thumb repaints), on the picture alone, one pixel wide, and
    // one pixel. (A clip edge through a thumb would change its rim: the renderer smooths a shape's
    // edge against the clip.)
    juce::RectangleList<int> region;
    for (const auto& r : { juce::Rectangle<int> (170, 15, 60, 60), juce::Rectangle<int> (300, 200, 60, 45),
                           juce::Rectangle<int> (10, 40, 1, 90), juce::Rectangle<int> (399, 299, 1, 1) })
        region.addWithoutMerging (r);

    const juce::Colour untouched (0xff010203);
    juce::Image partial (juce::Image::ARGB, 400, 300, false, juce::SoftwareImageType());
    partial.clear (partial.getBounds(), untouched);
    {
        juce::LowLevelGraphicsSoftwareRenderer context (partial, {}, region);
        juce::Graphics g (context);
        editor->paintEntireComponent (g, false);
    }

    int wrongInside = 0, touchedOutside = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
        {
            if (region.containsPoint (juce::Point<int> (x, y)))
                wrongInside += partial.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
            else
                touchedOutside += partial.getPixelAt (x, y) != untouched ? 1 : 0;
        }

    EXPECT_EQ (wrongInside, 0);
    EXPECT_EQ (touchedOutside, 0);
}

TEST (Editor, ThumbsShowTheParametersOnOpening)
{
    AudioPluginAudioProcessor processor;
    setParameter (processor, "detuneKnob", -0.3f); // 310 * 0.7 / 2    = 108.5
    setParameter (processor, "bitDepthKnob", 7.0f); // 210 - 210 * 3/12 = 157.5
    setParameter (processor, "modFreqKnob", 6.0f); // 310 * 5/29       = 53.4
    setParameter (processor, "modDepthKnob", 0.75f); // 210 - 157.5      = 52.5
    setParameter (processor, "saturationKnob", 12.0f); // 310 * 11/49      = 69.6
    setParameter (processor, "dryWetKnob", 0.85f); // 210 - 178.5      = 31.5
    auto editor = openEditor (processor);

    const auto positions = thumbPositions (*editor);
    EXPECT_EQ (positions[0], juce::Point<int> (108, 157));
    EXPECT_EQ (positions[1], juce::Point<int> (53, 52));
    EXPECT_EQ (positions[2], juce::Point<int> (69, 31));
}

// Host automation arrives off the message thread; the attachment hands it over.
TEST (Editor, HostChangeMovesTheThumbOfThatParameterOnly)
{
    struct Case
    {
        const char* id;
        float value;
        int thumb;
        juce::Point<int> topLeft;
    };
    for (const auto& c : { Case { "detuneKnob", 1.0f, 0, { 310, 0 } }, Case { "bitDepthKnob", 4.0f, 0, { 155, 210 } },
                           Case { "modFreqKnob", 30.0f, 1, { 310, 105 } }, Case { "modDepthKnob", 1.0f, 1, { 42, 0 } },
                           Case { "saturationKnob", 50.0f, 2, { 310, 105 } }, Case { "dryWetKnob", 0.0f, 2, { 0, 210 } } })
    {
        SCOPED_TRACE (c.id);
        AudioPluginAudioProcessor processor;
        auto editor = openEditor (processor);
        auto expected = thumbPositions (*editor);
        expected[(size_t) c.thumb] = c.topLeft;

        std::thread host ([&] { setParameter (processor, c.id, c.value); });
        host.join();
        testing_support::deliverMessagesFor (std::chrono::milliseconds (100));

        EXPECT_EQ (thumbPositions (*editor), expected);
    }
}

// Under automation a host sets parameters on the message thread at every tick. What the editor
// does with such a change is done when the call returns: nothing is posted for later, which would
// wake the message thread again at every tick (EditorInAWindowTest.cpp has the same in a window).
TEST (Editor, HostChangesOnTheMessageThreadLeaveNothingPosted)
{
    AudioPluginAudioProcessor processor;
    auto editor = openEditor (processor);
    const auto thumbsBefore = thumbPositions (*editor);

    constexpr int rounds = 5;
    EXPECT_LT (testing_support::roundsThatLeftAMessagePosted (processor, rounds), rounds);
    EXPECT_NE (thumbPositions (*editor), thumbsBefore) << "the changes reached the thumbs";
}

#if JUCE_REALTIME_PARAMETER_NOTIFICATIONS
// A host that plays automation to its edit controller, on the message thread, as well as to
// process() moves each thumb once a frame, not twice: while its changes keep coming, those made on
// the audio thread in between wait, and the first frame with none from the message thread since
// the last brings the audio thread's.
TEST (Editor, AudioThreadChangesWaitWhileTheHostKeepsSettingTheParameterOnTheMessageThread)
{
    AudioPluginAudioProcessor processor;
    auto editor = openEditor (processor);
    const auto frame = [] { juce::ParameterAttachment::pickUpChangesMadeOffMessageThread(); };
    const auto detuneThumbX = [&] { return thumbPositions (*editor)[0].x; };
    const auto setOnAudioThread = [&] (float value) { std::thread ([&] { setParameter (processor, "detuneKnob", value); }).join(); };

    frame();
    for (const auto& [hostValue, x] : { std::pair { 1.0f, 310 }, std::pair { 0.0f, 155 }, std::pair { 1.0f, 310 } })
    {
        setParameter (processor, "detuneKnob", hostValue);
        setOnAudioThread (-1.0f);
        frame();
        EXPECT_EQ (detuneThumbX(), x) << "the host's change stays";
    }

    frame();
    EXPECT_EQ (detuneThumbX(), 0) << "with none from the host since the last frame, the audio thread's arrives";
    setOnAudioThread (1.0f);
    frame();
    EXPECT_EQ (detuneThumbX(), 310) << "and from then on at each frame";
}
#endif

TEST (Editor, DraggingAThumbMovesItsTwoParameters)
{
    // A drag to (62, 42) is a fifth of the way across and four fifths of the way up.
    struct Case
    {
        int thumb;
        const char* xId;
        float xValue;
        const char* yId;
        float yValue;
    };
    for (const auto& c : { Case { 0, "detuneKnob", -0.6f, "bitDepthKnob", 13.6f },
                           Case { 1, "modFreqKnob", 6.8f, "modDepthKnob", 0.8f },
                           Case { 2, "saturationKnob", 10.8f, "dryWetKnob", 0.8f } })
    {
        SCOPED_TRACE (c.thumb + 1);
        AudioPluginAudioProcessor processor;
        auto editor = openEditor (processor);

        testing_support::dragThumbTo (testing_support::thumbOf (padOf (*editor), c.thumb), { 62, 42 });
        deliverAsyncMessages();

        for (const auto& [id, defaultValue] : defaults)
        {
            const auto expected = id == c.xId ? c.xValue : (id == c.yId ? c.yValue : defaultValue);
            EXPECT_NEAR (parameterValue (processor, id), expected, 1.0e-4f) << id;
        }
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
        EXPECT_EQ (padOf (*editor).getBounds(), juce::Rectangle<int> (25, 25, 350, 250));
    }
}

TEST (Editor, PrintsOneLineForEachEditorBuilt)
{
    AudioPluginAudioProcessor processor;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 2; ++i)
        EditorWindow (processor.createEditorIfNeeded()).reset();
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "printing\nprinting\n");
}

TEST (Editor, ClosingLeavesNoDanglingDefaultLookAndFeel)
{
    AudioPluginAudioProcessor processor;
    for (int i = 0; i < 4; ++i)
    {
        auto editor = openEditor (processor);
        const auto* installed = &juce::LookAndFeel::getDefaultLookAndFeel();
        EXPECT_TRUE (defaultIsOurs());

        editor.reset();
        EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), installed);
        EXPECT_FALSE (defaultIsOurs());
    }

    // A knob painted now uses whatever the default is; it must be alive.
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setSize (60, 60);
    EXPECT_TRUE (knob.createComponentSnapshot (knob.getLocalBounds()).isValid());
}

TEST (Editor, EditorsOfSeveralProcessorsEachResetTheDefaultOnClosing)
{
    AudioPluginAudioProcessor first, second, third;

    // Each editor's look-and-feel is the default just after it opens.
    std::map<juce::AudioProcessorEditor*, const juce::LookAndFeel*> lookAndFeelOf;
    const auto open = [&] (AudioPluginAudioProcessor& processor) {
        auto editor = openEditor (processor);
        EXPECT_TRUE (defaultIsOurs());
        lookAndFeelOf[editor.get()] = &juce::LookAndFeel::getDefaultLookAndFeel();
        return editor;
    };
    const auto close = [&] (EditorWindow& editor) {
        const auto* gone = lookAndFeelOf.at (editor.get());
        editor.reset();
        EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), gone);
        EXPECT_FALSE (defaultIsOurs()) << "back to the built-in one, also with other editors open";
    };

    auto a = open (first);
    auto b = open (second);
    auto c = open (third);
    close (b);

    // The editors still open keep working: their pads follow their parameters, and they paint.
    setParameter (third, "detuneKnob", 1.0f);
    EXPECT_EQ (thumbPositions (*c)[0].x, 310);
    EXPECT_TRUE (c->createComponentSnapshot (c->getLocalBounds()).isValid());

    auto d = open (second);
    close (c);
    close (a);
    close (d);
}
