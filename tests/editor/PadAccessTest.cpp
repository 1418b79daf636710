#include "editor/EditorTestSupport.h"
#include "editor/PluginEditor.h"
#include "editor/XYPad.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using testing_support::deliverAsyncMessages;
using testing_support::parameterValue;
using testing_support::setParameter;
using Mark = Gui::XYPad::Thumb::FocusMark;

// The pad from the keyboard and through JUCE's accessibility tree. JUCE has no accessibility
// backend on Linux, so the tree is read here in-process, as VoiceOver or UI Automation would read
// it. The editor sits in a real window on the test's X display: JUCE gives accessibility handlers
// and keyboard focus only to components in a window. Keys go in through the window's peer, as the
// X key events would, so that the focused component, its parents and the Tab handling all take part.
namespace
{
    // What the host hears: gestures and values, by parameter name.
    struct HostLog : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ("perform", index); }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("begin", index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end", index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        void add (const std::string& what, int index) { entries.push_back (what + " " + parameterInfos[(size_t) index].name); }

        std::vector<std::string> take() { return std::exchange (entries, {}); }

        std::vector<std::string> entries;
    };

    struct Axis
    {
        const char* id;
        const char* name;
        int thumb;
        Mark mark;
        double minimum, maximum, step; // step: the keyboard's, in the parameter's units
    };

    // In pad order, which is the focus order.
    const Axis axes[] {
        { "detuneKnob", "detune", 0, Mark::horizontal, -1.0, 1.0, 0.02 },
        { "bitDepthKnob", "bit-depth", 0, Mark::vertical, 4.0, 16.0, 0.12 },
        { "modFreqKnob", "frequency", 1, Mark::horizontal, 1.0, 30.0, 0.29 },
        { "modDepthKnob", "mod-depth", 1, Mark::vertical, 0.0, 1.0, 0.01 },
        { "saturationKnob", "saturation", 2, Mark::horizontal, 1.0, 50.0, 0.49 },
        { "dryWetKnob", "dry/wet", 2, Mark::vertical, 0.0, 1.0, 0.01 },
    };

    juce::KeyPress key (int code, int modifiers = 0) { return juce::KeyPress (code, juce::ModifierKeys (modifiers), 0); }

    class PadAccess : public testing::Test
    {
    protected:
        void SetUp() override
        {
            editor = testing_support::openEditor (processor);
            editor->addToDesktop (0);
            editor->setVisible (true);
            deliverAsyncMessages();
            ASSERT_NE (editor->getPeer(), nullptr);

            pad().postAccessibilityEvent = [this] (const juce::AccessibilityHandler& handler, juce::AccessibilityEvent event) {
                if (event == juce::AccessibilityEvent::valueChanged)
                    valueNotices.push_back (handler.getTitle().toStdString());
            };
            processor.addListener (&host);
        }

        void TearDown() override
        {
            processor.removeListener (&host);
            editor.reset();
        }

        Gui::XYPad& pad() { return testing_support::padOf (*editor); }
        Gui::XYPad::Thumb& thumb (int index) { return testing_support::thumbOf (pad(), index); }

        // The six controls, as a screen reader finds them: the pad's children in the tree.
        std::vector<juce::AccessibilityHandler*> controls()
        {
            auto* padHandler = pad().getAccessibilityHandler();
            return padHandler != nullptr ? padHandler->getChildren() : std::vector<juce::AccessibilityHandler*> {};
        }

        juce::Component& control (size_t index) { return controls().at (index)->getComponent(); }

        // Keyboard focus needs the window to hold the X input focus, which grabbing it gives.
        void focus (juce::Component& component)
        {
            component.grabKeyboardFocus();
            ASSERT_TRUE (component.hasKeyboardFocus (false)) << "the test window did not get the X input focus";
        }

        bool press (const juce::KeyPress& k)
        {
            const auto used = editor->getPeer()->handleKeyPress (k);
            deliverAsyncMessages();
            return used;
        }

        std::string focusedTitle()
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            auto* handler = focused != nullptr ? focused->getAccessibilityHandler() : nullptr;
            return handler != nullptr ? handler->getTitle().toStdString() : "(none)";
        }

        // Where the pad's own mapping puts a thumb for a value: the left edge along 310
        // pixels, or the top edge along 210 counted from the bottom, truncated.
        int edgeFor (const Axis& a, double value)
        {
            const auto vertical = a.mark == Mark::vertical;
            const auto travel = vertical ? 210.0 : 310.0;
            const auto offset = travel * (value - a.minimum) / (a.maximum - a.minimum);
            return (int) (vertical ? travel - offset : offset);
        }

        int thumbEdge (const Axis& a) { return a.mark == Mark::vertical ? thumb (a.thumb).getY() : thumb (a.thumb).getX(); }

        juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

        AudioPluginAudioProcessor processor;
        testing_support::EditorWindow editor;
        HostLog host;
        std::vector<std::string> valueNotices;
    };
}

TEST_F (PadAccess, TheTreeIsTheWindowThePadAndSixNamedSlidersInPadOrder)
{
    auto* window = editor->getAccessibilityHandler();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getTitle(), "Zintra");
    ASSERT_EQ (window->getChildren().size(), 1u) << "only the pad: no thumbs, no hidden sliders";
    EXPECT_EQ (window->getChildren()[0], pad().getAccessibilityHandler());
    EXPECT_EQ (pad().getAccessibilityHandler()->getRole(), juce::AccessibilityRole::group);

    const auto sliders = controls();
    ASSERT_EQ (sliders.size(), 6u);

    for (size_t i = 0; i < 6; ++i)
    {
        const auto& a = axes[i];
        SCOPED_TRACE (a.name);
        auto* handler = sliders[i];
        auto& parameter = testing_support::floatParameter (processor, a.id);

        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
        EXPECT_EQ (handler->getTitle(), a.name);
        EXPECT_TRUE (handler->getCurrentState().isFocusable());

        auto* value = handler->getValueInterface();
        ASSERT_NE (value, nullptr);
        EXPECT_FALSE (value->isReadOnly());
        EXPECT_EQ (value->getCurrentValueAsString(), parameter.getCurrentValueAsText()) << "the host's own text";
        EXPECT_NEAR (value->getCurrentValue(), parameter.get(), 1e-6);

        const auto range = value->getRange();
        ASSERT_TRUE (range.isValid());
        EXPECT_EQ (range.getMinimumValue(), a.minimum);
        EXPECT_EQ (range.getMaximumValue(), a.maximum);
        EXPECT_NEAR (range.getInterval(), a.step, 1e-9) << "a screen reader's increment is the arrow key's step";

        // It stands over its thumb, where a screen reader shows it.
        EXPECT_EQ (handler->getComponent().getBounds(), thumb (a.thumb).getBounds());
    }
}

// Each key on each control, from the default values (detune 0, bit-depth 16, frequency 5,
// mod-depth 0.5, saturation 1, dry/wet 0.5): the value, one gesture when it changes, none when it
// cannot, and the thumb at once where the new value puts it.
// Each press on its own, its gesture closed by moving the focus away: the step of a standard slider.
TEST_F (PadAccess, KeysStepLikeAStandardSlider)
{
    using juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier;

    struct Case
    {
        size_t axis;
        juce::KeyPress key;
        double expected;
    };

    const Case cases[] {
        { 0, key (KeyPress::rightKey), 0.02 },
        { 0, key (KeyPress::upKey), 0.02 },
        { 0, key (KeyPress::leftKey), -0.02 },
        { 0, key (KeyPress::downKey), -0.02 },
        { 0, key (KeyPress::rightKey, shift), 0.01 }, // 0.002 is less than the interval of 0.01
        { 0, key (KeyPress::pageUpKey), 0.2 },
        { 0, key (KeyPress::pageDownKey), -0.2 },
        { 0, key (KeyPress::homeKey), -1.0 },
        { 0, key (KeyPress::endKey), 1.0 },
        { 1, key (KeyPress::upKey), 16.0 }, // already at the top
        { 1, key (KeyPress::downKey), 15.88 },
        { 1, key (KeyPress::downKey, shift), 15.988 },
        { 1, key (KeyPress::pageDownKey), 14.8 },
        { 1, key (KeyPress::homeKey), 4.0 },
        { 2, key (KeyPress::rightKey), 5.29 },
        { 2, key (KeyPress::leftKey, shift), 4.97 }, // 4.971, snapped to the interval
        { 2, key (KeyPress::pageUpKey), 7.9 },
        { 2, key (KeyPress::endKey), 30.0 },
        { 3, key (KeyPress::upKey), 0.51 },
        { 3, key (KeyPress::upKey, shift), 0.51 }, // at least one interval
        { 3, key (KeyPress::pageDownKey), 0.4 },
        { 4, key (KeyPress::leftKey), 1.0 }, // already at the minimum
        { 4, key (KeyPress::rightKey), 1.49 },
        { 4, key (KeyPress::rightKey, shift), 1.05 },
        { 4, key (KeyPress::pageUpKey), 5.9 },
        { 5, key (KeyPress::downKey), 0.49 },
        { 5, key (KeyPress::downKey, shift), 0.49 },
        { 5, key (KeyPress::homeKey), 0.0 },
        { 5, key (KeyPress::endKey), 1.0 },
    };

    for (const auto& c : cases)
    {
        const auto& a = axes[c.axis];
        SCOPED_TRACE (std::string (a.name) + ", " + c.key.getTextDescription().toStdString());

        const auto defaultValue = parameterInfos[c.axis].defaultValue;
        setParameter (processor, a.id, defaultValue);
        deliverAsyncMessages();
        host.take();

        focus (control (c.axis));
        EXPECT_TRUE (press (c.key)) << "the control uses the key";
        EXPECT_NEAR (parameterValue (processor, a.id), c.expected, 1e-5);

        const std::vector<std::string> opened { std::string ("begin ") + a.name, std::string ("perform ") + a.name };
        const auto changed = std::abs (c.expected - defaultValue) > 1e-6;
        EXPECT_EQ (host.take(), changed ? opened : std::vector<std::string> {});
        EXPECT_EQ (thumbEdge (a), edgeFor (a, parameterValue (processor, a.id)));

        focus (pad());
        EXPECT_EQ (host.take(), changed ? std::vector<std::string> { std::string ("end ") + a.name } : std::vector<std::string> {});
    }
}

// In a window the attachments pick up changes made off the message thread at each frame of the
// display; one made on the message thread (a host's own, or a restored state) reaches the thumb at
// once, so that a key step always starts from what the host last set.
TEST_F (PadAccess, AudioThreadChangesArriveAtTheNextFrameAndMessageThreadOnesAtOnce)
{
    testing_support::deliverMessagesFor (std::chrono::milliseconds (300));

    setParameter (processor, "detuneKnob", 1.0f);
    EXPECT_EQ (thumb (0).getX(), 310) << "a change on the message thread arrives at once";

    std::thread audio ([this] { setParameter (processor, "detuneKnob", -1.0f); });
    audio.join();
    EXPECT_EQ (thumb (0).getX(), 310) << "one on the audio thread waits for the message thread";
    testing_support::deliverMessagesFor (std::chrono::milliseconds (100));
    EXPECT_EQ (thumb (0).getX(), 0);
}

// A run of presses is one gesture, so that a host records it as it records a drag: open from the
// first press, with a value for each, until the keys pause for half a second, the focus leaves the
// control, or the window closes.
TEST_F (PadAccess, ARunOfPressesIsOneGestureUntilAPauseTheFocusOrTheWindowEnds)
{
    using Log = std::vector<std::string>;
    const auto right = key (juce::KeyPress::rightKey);
    focus (control (0));
    host.take();

    for (int i = 0; i < 3; ++i)
    {
        press (right);
        testing_support::deliverMessagesFor (std::chrono::milliseconds (100));
    }
    EXPECT_EQ (host.take(), (Log { "begin detune", "perform detune", "perform detune", "perform detune" }));
    testing_support::deliverMessagesFor (std::chrono::milliseconds (100));
    EXPECT_EQ (host.take(), Log {}) << "a pause of 0.2 s keeps it open";
    testing_support::deliverMessagesFor (std::chrono::milliseconds (900));
    EXPECT_EQ (host.take(), Log { "end detune" });

    press (right);
    focus (control (1));
    EXPECT_EQ (host.take(), (Log { "begin detune", "perform detune", "end detune" }));

    press (key (juce::KeyPress::downKey));
    editor.reset();
    EXPECT_EQ (host.take(), (Log { "begin bit-depth", "perform bit-depth", "end bit-depth" }));
}

// The thumb moves at once even under a resting pointer, which freezes it for host changes.
TEST_F (PadAccess, AKeyMovesItsThumbUnderARestingPointer)
{
    pad().isPointerOnThumb = [] (const juce::Component&) { return true; };
    focus (control (0));
    press (key (juce::KeyPress::pageUpKey));
    EXPECT_NEAR (parameterValue (processor, "detuneKnob"), 0.2, 1e-6);
    EXPECT_EQ (thumb (0).getX(), edgeFor (axes[0], parameterValue (processor, "detuneKnob")));
}

TEST_F (PadAccess, TabGoesRoundTheSixAndShiftTabBack)
{
    focus (pad());
    EXPECT_EQ (focusedTitle(), "XY pad") << "a click away from the thumbs focuses the pad itself";

    std::vector<std::string> order;
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_TRUE (press (key (juce::KeyPress::tabKey)));
        order.push_back (focusedTitle());
    }
    EXPECT_EQ (order, (std::vector<std::string> { "detune", "bit-depth", "frequency", "mod-depth", "saturation", "dry/wet", "detune" }));

    order.clear();
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE (press (key (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier)));
        order.push_back (focusedTitle());
    }
    EXPECT_EQ (order, (std::vector<std::string> { "dry/wet", "saturation" }));

    focus (pad());
    press (key (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (focusedTitle(), "dry/wet") << "Shift+Tab from the pad enters at the last";

    controls().at (3)->grabFocus();
    EXPECT_EQ (focusedTitle(), "mod-depth") << "a screen reader moves the keyboard focus with its own";
    EXPECT_EQ (thumb (1).getFocusMark(), Mark::vertical);
}

// The space bar, letters and Ctrl, Cmd or Alt combinations go on to the host, whichever of the
// pad's parts has the focus; nothing changes. (Tab with any modifier is JUCE's own: its window
// moves the focus on every Tab that no component takes.)
TEST_F (PadAccess, KeysThePadDoesNotUseAreNotConsumed)
{
    const auto ctrl = juce::ModifierKeys::ctrlModifier, alt = juce::ModifierKeys::altModifier;
    const juce::KeyPress unused[] { key (juce::KeyPress::spaceKey), key ('a'), key ('Z', juce::ModifierKeys::shiftModifier),
                                    key ('s', ctrl), key (juce::KeyPress::rightKey, ctrl),
                                    key (juce::KeyPress::leftKey, juce::ModifierKeys::commandModifier),
                                    key (juce::KeyPress::upKey, alt),
                                    key (juce::KeyPress::homeKey, juce::ModifierKeys::shiftModifier),
                                    key (juce::KeyPress::returnKey), key (juce::KeyPress::escapeKey) };

    for (auto* target : { static_cast<juce::Component*> (&pad()), &control (0), &control (5) })
    {
        focus (*target);
        for (const auto& k : unused)
            EXPECT_FALSE (press (k)) << k.getTextDescription() << " on " << focusedTitle();
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), target);
    }

    focus (pad());
    EXPECT_FALSE (press (key (juce::KeyPress::rightKey))) << "the pad itself steps nothing";
    EXPECT_TRUE (host.take().empty());
}

// A ring on the focused control's thumb, with an arrow along its axis; none anywhere with the
// focus on the pad itself or out of the window, so those pixels are today's.
TEST_F (PadAccess, TheFocusedControlsThumbAloneShowsARing)
{
    const auto unfocused = snapshot();

    for (size_t i = 0; i < 6; ++i)
    {
        const auto& a = axes[i];
        SCOPED_TRACE (a.name);
        focus (control (i));

        for (int t = 0; t < 3; ++t)
            EXPECT_EQ (thumb (t).getFocusMark(), t == a.thumb ? a.mark : Mark::none) << "thumb " << t;

        // In the window: black on the rim (left and top), and on the arrow's shaft beside the
        // centre along its axis only.
        const auto shot = snapshot();
        const auto centre = thumb (a.thumb).getBounds().getCentre() + pad().getPosition();
        const auto horizontal = a.mark == Mark::horizontal;
        EXPECT_EQ (shot.getPixelAt (centre.x - 18, centre.y), juce::Colours::black);
        EXPECT_EQ (shot.getPixelAt (centre.x, centre.y - 18), juce::Colours::black);
        EXPECT_EQ (shot.getPixelAt (centre.x + 6, centre.y) == juce::Colours::black, horizontal);
        EXPECT_EQ (shot.getPixelAt (centre.x, centre.y + 6) == juce::Colours::black, ! horizontal);
    }

    auto samePixels = [&unfocused] (const juce::Image& shot) {
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                if (shot.getPixelAt (x, y) != unfocused.getPixelAt (x, y))
                    return false;
        return true;
    };

    focus (pad());
    EXPECT_TRUE (samePixels (snapshot())) << "the pad itself focused";

    focus (control (2));
    editor->getPeer()->handleFocusLoss();
    EXPECT_TRUE (samePixels (snapshot())) << "the window lost the focus";
}

// With the three thumbs piled in one corner, the focused control's thumb is drawn on top, ring and
// all; once nothing has the focus, the pile is drawn as before, the blue thumb on top.
TEST_F (PadAccess, TheFocusedThumbIsDrawnAboveThePile)
{
    for (const auto& a : axes)
        setParameter (processor, a.id, (float) a.minimum);
    deliverAsyncMessages();
    const auto unfocused = snapshot();

    const juce::Colour colours[] { juce::Colour (0xffff9696), juce::Colour (0xff96ff96), juce::Colour (0xff9696ff) };
    for (const size_t i : { 0, 3, 4 })
    {
        const auto& a = axes[i];
        SCOPED_TRACE (a.name);
        focus (control (i));
        const auto shot = snapshot();
        const auto centre = thumb (a.thumb).getBounds().getCentre() + pad().getPosition();
        EXPECT_EQ (shot.getPixelAt (centre.x - 18, centre.y), juce::Colours::black) << "the ring";
        EXPECT_EQ (shot.getPixelAt (centre.x + 8, centre.y + 10), colours[a.thumb]) << "the thumb's face";
    }

    focus (pad());
    const auto shot = snapshot();
    auto same = true;
    for (int y = 0; y < 300 && same; ++y)
        for (int x = 0; x < 400 && same; ++x)
            same = shot.getPixelAt (x, y) == unfocused.getPixelAt (x, y);
    EXPECT_TRUE (same);
}

// Set through the tree: one gesture with the value snapped as the parameter snaps it. Increment
// and decrement, as VoiceOver and UI Automation make them from the range's interval, are the
// arrow keys' steps.
TEST_F (PadAccess, SettingThroughTheTreeIsOneSnappedGesture)
{
    struct Case
    {
        size_t axis;
        double set, expected;
    };

    const Case cases[] { { 0, -0.5034, -0.5 }, { 1, 8.00049, 8.0 }, { 2, 12.3456, 12.35 }, { 3, 0.123, 0.12 }, { 4, 99.0, 50.0 }, { 5, -3.0, 0.0 } };

    for (const auto& c : cases)
    {
        const auto& a = axes[c.axis];
        SCOPED_TRACE (a.name);
        auto* value = controls().at (c.axis)->getValueInterface();
        host.take();

        value->setValue (c.set);
        EXPECT_NEAR (parameterValue (processor, a.id), c.expected, 1e-5);
        EXPECT_EQ (host.take(), (std::vector<std::string> { std::string ("begin ") + a.name, std::string ("perform ") + a.name, std::string ("end ") + a.name }));
        EXPECT_EQ (thumbEdge (a), edgeFor (a, parameterValue (processor, a.id)));

        // From a value in the middle, one increment and one decrement against the arrow keys.
        const auto middle = parameterInfos[c.axis].defaultValue;
        for (const auto direction : { 1, -1 })
        {
            setParameter (processor, a.id, middle);
            deliverAsyncMessages();
            focus (control (c.axis));
            press (key (direction > 0 ? juce::KeyPress::rightKey : juce::KeyPress::leftKey));
            const auto byKey = parameterValue (processor, a.id);

            setParameter (processor, a.id, middle);
            deliverAsyncMessages();
            const auto range = value->getRange();
            value->setValue (juce::jlimit (range.getMinimumValue(), range.getMaximumValue(),
                                           value->getCurrentValue() + direction * range.getInterval()));
            EXPECT_NEAR (parameterValue (processor, a.id), byKey, 1e-5) << "direction " << direction;
        }
    }

    controls().at (0)->getValueInterface()->setValueAsString ("0.25");
    EXPECT_NEAR (parameterValue (processor, "detuneKnob"), 0.25, 1e-6);
}

// Host automation and a restored state: the tree reports the new value and its text, and a
// value-changed notification goes out for that control.
TEST_F (PadAccess, HostChangesAndRestoredStatesReachTheTree)
{
    auto* detune = controls().at (0)->getValueInterface();
    auto* dryWet = controls().at (5)->getValueInterface();

    setParameter (processor, "detuneKnob", 0.37f);
    deliverAsyncMessages();
    EXPECT_NEAR (detune->getCurrentValue(), 0.37, 1e-6);
    EXPECT_EQ (detune->getCurrentValueAsString(), "0.37");
    ASSERT_FALSE (valueNotices.empty());
    EXPECT_EQ (valueNotices.back(), "detune");

    setParameter (processor, "dryWetKnob", 0.8f);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    setParameter (processor, "dryWetKnob", 0.1f);
    deliverAsyncMessages();
    valueNotices.clear();

    processor.setStateInformation (state.getData(), (int) state.getSize());
    deliverAsyncMessages();
    EXPECT_NEAR (dryWet->getCurrentValue(), 0.8, 1e-6);
    EXPECT_EQ (dryWet->getCurrentValueAsString(), "0.80");
    EXPECT_NE (std::find (valueNotices.begin(), valueNotices.end(), "dry/wet"), valueNotices.end());

    // Frozen thumbs still report their new values.
    pad().isPointerOnThumb = [] (const juce::Component&) { return true; };
    valueNotices.clear();
    setParameter (processor, "detuneKnob", -0.6f);
    deliverAsyncMessages();
    EXPECT_NEAR (detune->getCurrentValue(), -0.6, 1e-6);
    EXPECT_FALSE (valueNotices.empty());
}
