#include "real-window/PluginWindowHost.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names Xlib's macros would clash with.
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using x11host::Edit;
using x11host::PluginWindowHost;

namespace
{
    // The window's layout as a user sees it: a 350 x 250 pad at (25, 25), thumbs 40 across, so a
    // thumb's left edge travels 0..310 and its top edge 0..210 inside the pad.
    constexpr int padLeft = 25, padTop = 25, thumbSize = 40, horizontalTravel = 310, verticalTravel = 210;

    // A parameter as the pad maps it: linear in its own units from minimum to maximum, then
    // snapped to its step; the host sees it normalised through its skew.
    struct Parameter
    {
        const char* title;
        double minimum, maximum, interval, skew;

        double plainAt (double fraction) const
        {
            const auto raw = minimum + (maximum - minimum) * fraction;
            return minimum + std::round ((raw - minimum) / interval) * interval;
        }

        double normalised (double plain) const
        {
            return std::pow ((plain - minimum) / (maximum - minimum), skew);
        }

        double plainFromNormalised (double value) const
        {
            return minimum + (maximum - minimum) * std::pow (value, 1.0 / skew);
        }
    };

    const Parameter detune { "detune", -1.0, 1.0, 0.01, 1.0 };
    const Parameter bitDepth { "bit-depth", 4.0, 16.0, 0.001, 0.2 };
    const Parameter modFreq { "frequency", 1.0, 30.0, 0.01, 1.0 };
    const Parameter modDepth { "mod-depth", 0.0, 1.0, 0.01, 1.0 };
    const Parameter saturation { "saturation", 1.0, 50.0, 0.01, 1.0 };
    const Parameter dryWet { "dry/wet", 0.0, 1.0, 0.01, 1.0 };

    struct Thumb
    {
        const char* name;
        std::uint32_t colour;
        Parameter x, y;
    };

    const Thumb thumbs[] = { { "red", 0xff9696, detune, bitDepth },
                             { "green", 0x96ff96, modFreq, modDepth },
                             { "blue", 0x9696ff, saturation, dryWet } };

    std::string bundlePath() { return ZINTRA_BUNDLE_PATH; }

    // The kinds of a host's edits in order, a letter each: b(egin), p(erform), e(nd).
    std::string kindsOf (const std::vector<Edit>& edits)
    {
        std::string kinds;
        for (const auto& e : edits)
            kinds += e.kind == Edit::Kind::begin ? 'b' : e.kind == Edit::Kind::perform ? 'p'
                                                                                       : 'e';
        return kinds;
    }

    long residentKilobytes()
    {
        std::ifstream statm ("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return resident * (sysconf (_SC_PAGESIZE) / 1024);
    }

    // Colormaps held by every client of the display, counted by the X-Resource extension.
    long colormapsOnTheServer (Display* display)
    {
        int clientCount = 0;
        XResClient* clients = nullptr;
        if (XResQueryClients (display, &clientCount, &clients) == 0)
            return -1;

        const auto colormapAtom = XInternAtom (display, "COLORMAP", False);
        long colormaps = 0;
        for (int c = 0; c < clientCount; ++c)
        {
            int typeCount = 0;
            XResType* types = nullptr;
            if (XResQueryClientResources (display, clients[c].resource_base, &typeCount, &types) != 0)
            {
                for (int t = 0; t < typeCount; ++t)
                    if (types[t].resource_type == colormapAtom)
                        colormaps += types[t].count;
                XFree (types);
            }
        }

        XFree (clients);
        return colormaps;
    }

    // Whether an X window lies inside the host's window: the plug-in's own.
    bool isInside (const PluginWindowHost& host, unsigned long window)
    {
        while (window != 0 && window != host.hostWindow())
        {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (host.display(), window, &root, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree (children);
            if (parent == root)
                return false;
            window = parent;
        }
        return window != 0;
    }

    struct PadPoint
    {
        int x, y;
    };

    class RealWindow : public testing::Test
    {
    protected:
        void SetUp() override
        {
            host.openEditor();
            // Thumbs side by side, none over another: red at 31, green at 155, blue at 279.
            setNormalised (detune, 0.1);
            setNormalised (modFreq, 0.5);
            setNormalised (saturation, 0.9);
            host.pump (100ms);
            host.takeEdits();
        }

        void setNormalised (const Parameter& p, double value)
        {
            host.controller().setParamNormalized (host.parameterId (p.title), value);
        }

        // Where a thumb is drawn: its top-left corner in the pad's coordinates. Only the pixels
        // of exactly its colour are found, which leaves out the antialiased rim; a circle drawn at
        // a whole-pixel position loses as much of it on the left as on the right.
        PadPoint drawnThumb (const Thumb& t, int size = thumbSize)
        {
            const auto found = host.findColour (t.colour);
            if (! found)
            {
                ADD_FAILURE() << "the " << t.name << " thumb is not on the screen";
                return {};
            }
            return { found->left - (size - found->width) / 2 - padLeft, found->top - (size - found->height) / 2 - padTop };
        }

        void moveAwayFromTheThumbs() { host.movePointerTo (390, 290); }

        // The focus ring: black on the thumb's rim, with a black double arrow across its middle.
        static constexpr std::uint32_t ringColour = 0x000000;

        // Whether a ring is drawn on this thumb, lying along the given axis.
        ::testing::AssertionResult ringOn (const Thumb& t, bool horizontal)
        {
            const auto ring = host.findColour (ringColour);
            if (! ring)
                return ::testing::AssertionFailure() << "no ring at all";

            const auto place = drawnThumb (t);
            const auto left = padLeft + place.x, top = padTop + place.y;
            if (std::abs (ring->left - left) > 2 || std::abs (ring->top - top) > 2 || std::abs (ring->width - thumbSize) > 3 || std::abs (ring->height - thumbSize) > 3)
                return ::testing::AssertionFailure() << "a ring at " << ring->left << ", " << ring->top << " (" << ring->width << " x "
                                                     << ring->height << "), not round the " << t.name << " thumb at " << left << ", " << top;

            const auto alongX = host.pixelAt (left + 26, top + 20) == ringColour;
            const auto alongY = host.pixelAt (left + 20, top + 26) == ringColour;
            if (alongX != horizontal || alongY == horizontal)
                return ::testing::AssertionFailure() << "the ring's arrow does not lie " << (horizontal ? "across" : "up and down");

            return ::testing::AssertionSuccess();
        }

        // The window draws a change at its next repaint, which a busy machine may put off past the
        // host's fixed pump after an event: the check's last answer once it holds, or after a second.
        template <typename Check>
        ::testing::AssertionResult onceDrawn (Check&& check)
        {
            const auto deadline = std::chrono::steady_clock::now() + 1s;
            auto result = check();
            while (! result && std::chrono::steady_clock::now() < deadline)
            {
                host.pump (20ms);
                result = check();
            }
            return result;
        }

        ::testing::AssertionResult noRing()
        {
            if (const auto ring = host.findColour (ringColour))
                return ::testing::AssertionFailure() << "a ring at " << ring->left << ", " << ring->top;
            return ::testing::AssertionSuccess();
        }

        PluginWindowHost host { bundlePath() };
    };
}

// Press, drag in steps (the last ones against the pad's edge), release: each thumb's two
// parameters get one gesture, every value the drag performs is the one its position gives, and
// the thumb is drawn where its parameters put it.
TEST_F (RealWindow, DragIsOneGesturePerParameterWithTheValuesOfItsPositions)
{
    struct Step
    {
        int dx, dy;
    };
    const std::vector<Step> steps { { -12, 15 }, { -12, 15 }, { -12, 15 }, { 30, 200 } };

    for (const auto& t : thumbs)
    {
        SCOPED_TRACE (t.name);
        moveAwayFromTheThumbs();
        const auto start = drawnThumb (t);
        const auto xId = host.parameterId (t.x.title), yId = host.parameterId (t.y.title);

        // A value the parameter already holds is not sent again.
        std::vector<double> expectedX { host.controller().getParamNormalized (xId) };
        std::vector<double> expectedY { host.controller().getParamNormalized (yId) };

        int dx = 0, dy = 0;
        host.movePointerTo (padLeft + start.x + thumbSize / 2, padTop + start.y + thumbSize / 2);
        host.pressButton();

        for (const auto& step : steps)
        {
            dx += step.dx;
            dy += step.dy;
            host.movePointerTo (padLeft + start.x + thumbSize / 2 + dx, padTop + start.y + thumbSize / 2 + dy);

            const auto left = std::clamp (start.x + dx, 0, horizontalTravel);
            const auto top = std::clamp (start.y + dy, 0, verticalTravel);
            const auto x = t.x.normalised (t.x.plainAt ((double) left / horizontalTravel));
            const auto y = t.y.normalised (t.y.plainAt ((double) (verticalTravel - top) / verticalTravel));
            if (std::abs (expectedX.back() - x) > 1e-6)
                expectedX.push_back (x);
            if (std::abs (expectedY.back() - y) > 1e-6)
                expectedY.push_back (y);
        }

        host.releaseButton();
        host.pump (50ms);
        const auto edits = host.takeEdits();

        // begin, begin, the performs, end, end; nothing of any other parameter.
        ASSERT_GE (edits.size(), 4u);
        EXPECT_EQ (edits[0].kind, Edit::Kind::begin);
        EXPECT_EQ (edits[1].kind, Edit::Kind::begin);
        EXPECT_EQ (edits[edits.size() - 2].kind, Edit::Kind::end);
        EXPECT_EQ (edits.back().kind, Edit::Kind::end);

        std::vector<double> performedX, performedY;
        int begins = 0, ends = 0;
        for (const auto& e : edits)
        {
            ASSERT_TRUE (e.id == xId || e.id == yId) << "an edit of another parameter, id " << e.id;
            begins += e.kind == Edit::Kind::begin;
            ends += e.kind == Edit::Kind::end;
            if (e.kind == Edit::Kind::perform)
                (e.id == xId ? performedX : performedY).push_back (e.value);
        }
        EXPECT_EQ (begins, 2);
        EXPECT_EQ (ends, 2);

        auto expectPerformed = [] (std::vector<double> expected, const std::vector<double>& performed) {
            expected.erase (expected.begin());
            ASSERT_EQ (performed.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR (performed[i], expected[i], 1e-6) << "perform " << i;
        };
        expectPerformed (expectedX, performedX);
        expectPerformed (expectedY, performedY);

        // Drawn where the last values put it, once the pointer has left it.
        moveAwayFromTheThumbs();
        const auto drawn = drawnThumb (t);
        const auto lastX = t.x.plainFromNormalised (host.controller().getParamNormalized (xId));
        const auto lastY = t.y.plainFromNormalised (host.controller().getParamNormalized (yId));
        EXPECT_NEAR (drawn.x, horizontalTravel * (lastX - t.x.minimum) / (t.x.maximum - t.x.minimum), 1.0);
        EXPECT_NEAR (drawn.y, verticalTravel - verticalTravel * (lastY - t.y.minimum) / (t.y.maximum - t.y.minimum), 1.0);
    }
}

// The pointer resting on a thumb freezes the thumbs; a host change made meanwhile shows as soon
// as the pointer leaves.
TEST_F (RealWindow, HostChangeUnderARestingPointerShowsOnceThePointerLeaves)
{
    const auto& red = thumbs[0];
    setNormalised (detune, 0.9);
    host.pump (100ms);
    EXPECT_NEAR (drawnThumb (red).x, 279, 1);

    host.movePointerTo (padLeft + 279 + 20, padTop + 20);
    setNormalised (detune, 0.1);
    host.pump (300ms);
    EXPECT_NEAR (drawnThumb (red).x, 279, 1) << "frozen while the pointer rests on it";

    moveAwayFromTheThumbs();
    host.pump (100ms);
    EXPECT_NEAR (drawnThumb (red).x, 31, 1);
    EXPECT_TRUE (host.takeEdits().empty()) << "a host change is not echoed back as an edit";
}

// A thumb the host brings under a pointer resting on the pad hears that it is now under it, and
// freezes there as one the pointer came to would.
TEST_F (RealWindow, AThumbTheHostBringsUnderARestingPointerFreezesThere)
{
    const auto& red = thumbs[0];
    const auto redAt = [&] (int x) {
        return [&, x]() -> ::testing::AssertionResult {
            if (const auto drawn = drawnThumb (red).x; std::abs (drawn - x) > 1)
                return ::testing::AssertionFailure() << "the red thumb is drawn at " << drawn << ", not " << x;
            return ::testing::AssertionSuccess();
        };
    };
    setNormalised (detune, 0.1);
    host.pump (100ms);
    EXPECT_NEAR (drawnThumb (red).x, 31, 1);

    host.movePointerTo (padLeft + 279 + 20, padTop + 20);
    host.pump (100ms);
    setNormalised (detune, 0.9);
    host.pump (100ms);
    EXPECT_TRUE (onceDrawn (redAt (279))) << "brought under the pointer";

    setNormalised (detune, 0.5);
    host.pump (300ms);
    EXPECT_NEAR (drawnThumb (red).x, 279, 1) << "frozen while the pointer rests on it";

    moveAwayFromTheThumbs();
    host.pump (100ms);
    EXPECT_TRUE (onceDrawn (redAt (155))) << "where the host put it since";
}

// The host keeps its keys: a press and drag on a thumb leaves the X input focus where it was (in
// the host's window), and leaves no focus ring behind.
TEST_F (RealWindow, ADragLeavesTheXInputFocusWhereItWas)
{
    host.focusHostWindow();
    ASSERT_EQ (host.inputFocus(), host.hostWindow());

    const auto start = drawnThumb (thumbs[0]);
    host.movePointerTo (padLeft + start.x + 20, padTop + start.y + 20);
    host.pressButton();
    host.movePointerTo (padLeft + start.x + 50, padTop + start.y + 40);
    host.releaseButton();
    host.pump (100ms);

    const auto after = host.inputFocus();
    std::cout << "X input focus after a thumb drag: "
              << (after == host.hostWindow() ? "the host's window" : (isInside (host, after) ? "the plug-in's window" : "another window")) << "\n";
    EXPECT_EQ (after, host.hostWindow());
    EXPECT_FALSE (host.findColour (ringColour).has_value()) << "a drag leaves no focus ring";
    EXPECT_FALSE (host.takeEdits().empty()) << "the drag moved the parameters";
}

// Keyboard alone, through X key events: a click on the window's background enters the pad, Tab
// and Shift+Tab go round the six (the ring showing which), and each arrow is one gesture with the
// value of the thumb's new place, where the thumb is then drawn. Focus back in the host's window,
// the ring goes.
// Keys as a user presses them: each run of presses on a control is one gesture, which the host sees
// open at the first press, with a value at each, until the focus moves on or the keys pause.
TEST_F (RealWindow, FromTheKeyboardARunOfPressesIsOneGestureAndTheThumbIsDrawnThere)
{
    host.focusHostWindow();
    moveAwayFromTheThumbs();
    host.pressButton();
    host.releaseButton();
    host.pump (100ms);
    EXPECT_NE (host.inputFocus(), host.hostWindow()) << "a click on the background gives the plug-in the keys";
    EXPECT_FALSE (host.findColour (ringColour).has_value()) << "no ring until a control has the focus";
    host.takeEdits();

    // From detune -0.8, bit-depth 16, frequency 15.5 and dry/wet 0.5.
    struct Press
    {
        unsigned long keysym;
        bool shift;
        const Thumb& ringedThumb;
        bool horizontal;
        const Parameter* changed; // what the press changes, or the run it ends; nothing otherwise
        double plain;
        const char* edits; // what the host hears: b(egin), p(erform), e(nd)
    };

    const auto &red = thumbs[0], &green = thumbs[1], &blue = thumbs[2];
    const Press presses[] {
        { XK_Tab, false, red, true, nullptr, 0.0, "" },
        { XK_Right, false, red, true, &detune, -0.78, "bp" },
        { XK_Right, false, red, true, &detune, -0.76, "p" },
        { XK_Tab, false, red, false, &detune, -0.76, "e" },
        { XK_Down, false, red, false, &bitDepth, 15.88, "bp" },
        { XK_Tab, true, red, true, &bitDepth, 15.88, "e" },
        { XK_Left, false, red, true, &detune, -0.78, "bp" },
        { XK_Tab, false, red, false, &detune, -0.78, "e" },
        { XK_Tab, false, green, true, nullptr, 0.0, "" },
        { XK_Right, true, green, true, &modFreq, 15.53, "bp" },
        { XK_Tab, true, red, false, &modFreq, 15.53, "e" },
        { XK_Tab, true, red, true, nullptr, 0.0, "" },
        { XK_Tab, true, blue, false, nullptr, 0.0, "" },
        { XK_Up, false, blue, false, &dryWet, 0.51, "bp" },
    };

    int index = 0;
    for (const auto& p : presses)
    {
        SCOPED_TRACE ("press " + std::to_string (index++));
        host.pressKey (p.keysym, p.shift);
        const auto edits = host.takeEdits();
        EXPECT_TRUE (onceDrawn ([&] { return ringOn (p.ringedThumb, p.horizontal); }));

        EXPECT_EQ (kindsOf (edits), p.edits);
        if (p.changed == nullptr)
            continue;

        const auto id = host.parameterId (p.changed->title);
        for (const auto& e : edits)
        {
            EXPECT_EQ (e.id, id);
            if (e.kind == Edit::Kind::perform)
                EXPECT_NEAR (e.value, p.changed->normalised (p.plain), 1e-6);
        }

        // A Tab that ends a run moves no thumb.
        if (std::string (p.edits).find ('p') == std::string::npos)
            continue;

        const auto fraction = (p.plain - p.changed->minimum) / (p.changed->maximum - p.changed->minimum);
        const auto drawn = drawnThumb (p.ringedThumb);
        if (p.horizontal)
            EXPECT_NEAR (drawn.x, horizontalTravel * fraction, 1.0);
        else
            EXPECT_NEAR (drawn.y, verticalTravel - verticalTravel * fraction, 1.0);
    }

    // The last run ends after the keys pause.
    host.pump (150ms);
    EXPECT_EQ (kindsOf (host.takeEdits()), "");
    host.pump (900ms);
    EXPECT_EQ (kindsOf (host.takeEdits()), "e");

    host.focusHostWindow();
    EXPECT_TRUE (onceDrawn ([&] { return noRing(); })) << "the ring goes with the focus";
}

// A key held down is one gesture for as long as it is down, auto-repeat or not, and ends half a
// second after it comes up; a window closed in the middle of a run leaves no gesture open.
TEST_F (RealWindow, AHeldKeyIsOneGestureAndClosingTheWindowEndsARun)
{
    host.focusHostWindow();
    moveAwayFromTheThumbs();
    host.pressButton();
    host.releaseButton();
    host.pump (100ms);
    host.pressKey (XK_Tab);
    host.takeEdits();

    host.holdKey (XK_Right);
    host.pump (1200ms);
    const auto held = kindsOf (host.takeEdits());
    ASSERT_FALSE (held.empty());
    EXPECT_EQ (held.substr (0, 2), "bp");
    EXPECT_EQ (held.find ('e'), std::string::npos) << held;

    host.releaseKey (XK_Right);
    host.pump (150ms);
    EXPECT_EQ (kindsOf (host.takeEdits()).find ('e'), std::string::npos);
    host.pump (900ms);
    EXPECT_EQ (kindsOf (host.takeEdits()), "e");

    host.pressKey (XK_Right);
    host.closeEditor();
    EXPECT_EQ (kindsOf (host.takeEdits()), "bpe");
}

// What a host's generic editor offers instead of the pad: each parameter's text for a value and
// value for a text, through the VST3 controller, agree both ways.
TEST (HostView, EveryParametersTextsAndValuesRoundTrip)
{
    PluginWindowHost host { bundlePath() };
    auto& controller = host.controller();

    auto textFor = [&] (Steinberg::Vst::ParamID id, double normalised) {
        Steinberg::Vst::String128 text {};
        EXPECT_EQ (controller.getParamStringByValue (id, normalised, text), Steinberg::kResultTrue);
        std::string ascii;
        for (int i = 0; i < 128 && text[i] != 0; ++i)
            ascii += (char) text[i];
        return ascii;
    };

    auto valueFor = [&] (Steinberg::Vst::ParamID id, const std::string& ascii) {
        Steinberg::Vst::String128 text {};
        for (size_t i = 0; i < ascii.size() && i < 127; ++i)
            text[i] = (Steinberg::Vst::TChar) ascii[i];
        Steinberg::Vst::ParamValue normalised = -1.0;
        EXPECT_EQ (controller.getParamValueByString (id, text, normalised), Steinberg::kResultTrue);
        return normalised;
    };

    // Typed entries: what the host then shows, and the value in the parameter's units. Out of
    // range is held at the end; text that is no number reads as 0, held in range (JUCE's reading).
    struct Typed
    {
        const Parameter& parameter;
        const char* typed;
        const char* shown;
        double plain;
    };

    const Typed entries[] {
        { detune, "-0.5", "-0.50", -0.5 },
        { detune, "0.333", "0.33", 0.33 },
        { detune, "7", "1.00", 1.0 },
        { detune, "abc", "0.00", 0.0 },
        { bitDepth, "8", "8.000", 8.0 },
        { bitDepth, "12.3456", "12.346", 12.346 },
        { bitDepth, "1", "4.000", 4.0 },
        { modFreq, "6", "6.00", 6.0 },
        { modDepth, " 0.7 ", "0.70", 0.7 },
        { saturation, "30", "30.00", 30.0 },
        { dryWet, "0.8", "0.80", 0.8 },
        { dryWet, "-2", "0.00", 0.0 },
    };

    for (const auto& e : entries)
    {
        SCOPED_TRACE (std::string (e.parameter.title) + " typed \"" + e.typed + "\"");
        const auto id = host.parameterId (e.parameter.title);
        const auto value = valueFor (id, e.typed);
        EXPECT_NEAR (e.parameter.plainFromNormalised (value), e.plain, 1e-4);
        EXPECT_EQ (textFor (id, value), e.shown);
        EXPECT_EQ (textFor (id, valueFor (id, e.shown)), e.shown) << "the shown text reads back as itself";
    }

    // Every text the host shows, across each range, reads back to a value showing the same text.
    for (const auto* p : { &detune, &bitDepth, &modFreq, &modDepth, &saturation, &dryWet })
    {
        SCOPED_TRACE (p->title);
        const auto id = host.parameterId (p->title);
        for (int step = 0; step <= 64; ++step)
        {
            const auto shown = textFor (id, step / 64.0);
            EXPECT_EQ (textFor (id, valueFor (id, shown)), shown) << "at " << step << "/64";
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool builtWithAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool builtWithAddressSanitizer = true;
#else
constexpr bool builtWithAddressSanitizer = false;
#endif
#else
constexpr bool builtWithAddressSanitizer = false;
#endif

// Opening and closing the editor over and over raises no X error (any would end this process),
// and leaves neither memory nor colormaps behind.
TEST_F (RealWindow, ThirtyOpenAndCloseCyclesLeaveNothingBehind)
{
    auto cycle = [this] {
        host.closeEditor();
        host.openEditor();
        host.movePointerTo (padLeft + 155 + 20, padTop + 20);
        moveAwayFromTheThumbs();
    };

    for (int i = 0; i < 5; ++i)
        cycle();

    const auto colormapsBefore = colormapsOnTheServer (host.display());
    const auto residentBefore = residentKilobytes();

    for (int i = 0; i < 30; ++i)
        cycle();

    const auto gained = residentKilobytes() - residentBefore;
    std::cout << "30 cycles: " << gained << " KB of resident memory gained, " << colormapsBefore << " colormaps on the server\n";
    EXPECT_EQ (colormapsOnTheServer (host.display()), colormapsBefore);
    // AddressSanitizer holds freed memory in quarantine, so there resident size says nothing about
    // leaks; its leak check at exit does.
    if (! builtWithAddressSanitizer)
    {
        EXPECT_LT (gained, 2048) << "kilobytes gained over 30 cycles";
    }
}

// A host that asks for twice the size gets a window of 800 x 600 drawn at twice the scale,
// whether it asks before attaching the view or after.
TEST (RealWindowScale, TwiceTheSizeBeforeOrAfterAttaching)
{
    for (const bool beforeAttach : { true, false })
    {
        SCOPED_TRACE (beforeAttach ? "before attaching" : "after attaching");
        PluginWindowHost host { bundlePath() };

        if (beforeAttach)
            host.openEditor (2.0);
        else
        {
            host.openEditor();
            host.setContentScale (2.0);
        }

        for (const auto& size : { host.reportedSize(), beforeAttach ? host.reportedSizeBeforeAttach() : host.reportedSize() })
        {
            EXPECT_EQ (size.getWidth(), 800);
            EXPECT_EQ (size.getHeight(), 600);
        }
        EXPECT_EQ (host.windowBounds().width, 800);
        EXPECT_EQ (host.windowBounds().height, 600);

        // The red thumb: 40 across at scale 1, so about 80 now, rim excluded.
        const auto red = host.findColour (thumbs[0].colour);
        ASSERT_TRUE (red.has_value());
        EXPECT_NEAR (red->width, 78, 2);
        EXPECT_NEAR (red->height, 78, 2);
    }
}
