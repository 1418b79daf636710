#pragma once

#include <X11/Xlib.h>

namespace x11host
{
    // Whether Xlib holds requests this client has made and not yet sent. XFlush always reads the
    // connection as well, two system calls even when there is nothing to send; a run loop that
    // flushes at every turn, as toolkits do, asks this first, which costs none.
    bool hasUnsentRequests (Display* display);
}
