// A window's hidden state, which JUCE remembers rather than asks the X server for each time a
// component moves, follows the window's _NET_WM_STATE as a window manager changes it.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace testing_support;

namespace
{
    // Delivers messages (the X events among them) until `condition` holds, for at most two seconds.
    bool eventually (const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            deliverMessagesFor (std::chrono::milliseconds (10));
        }
        return true;
    }
}

TEST (WindowState, IsShowingFollowsTheWindowManagersHiddenState)
{
    juce::Component window;
    window.setSize (200, 100);
    window.setVisible (true);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    juce::Component child;
    window.addAndMakeVisible (child);
    ASSERT_NE (window.getPeer(), nullptr);
    const auto handle = (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();

    // A window manager's side of it: a connection of its own that sets and clears the property.
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto state = XInternAtom (display, "_NET_WM_STATE", False);
    const auto hidden = XInternAtom (display, "_NET_WM_STATE_HIDDEN", False);

    EXPECT_TRUE (child.isShowing());
    for (const auto hide : { true, false, true, false })
    {
        SCOPED_TRACE (hide ? "hidden" : "shown again");
        if (hide)
            XChangeProperty (display, handle, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&hidden), 1);
        else
            XDeleteProperty (display, handle, state);
        XSync (display, False);
        EXPECT_TRUE (eventually ([&] { return child.isShowing() != hide; }));
        // Asked again and again, with nothing changed, the answer stays.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (child.isShowing(), ! hide);
    }
    XCloseDisplay (display);
    window.removeFromDesktop();
}
