#pragma once

#include <string>

// Gives the X display's screen a mode with a monitor's timings at `hertz` and switches to it, and
// publishes the screen as the work area (_NET_WORKAREA) as a desktop's window manager does. Xvfb's
// only mode carries no timings, and JUCE reads the monitors' modes only where a window manager has
// published a work area; without both it paces an editor's drawing at a rate of its own, 100 Hz,
// more often than on a real monitor. The connection that made the mode stays open, so the mode
// stays. Returns an error message, or nothing when the screen runs at the new rate.
std::string setDisplayRefreshRate (double hertz);
