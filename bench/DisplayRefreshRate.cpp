/*
 * Gives the first CRTC a new mode of its current size, keeping its position and rotation, with a
 * dot clock that yields the wanted rate. Resources lead to the CRTC's info, the info to the mode,
 * and the mode joins an output before the CRTC switches to it. Failures are returned as text.
 */
#include "DisplayRefreshRate.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <string>

std::string setDisplayRefreshRate (double hertz)
{
    // Opened on the first call only; later calls reuse the result, even a null one.
    static Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return "no X display";

    int eventBase = 0, errorBase = 0;
    if (! XRRQueryExtension (display, &eventBase, &errorBase))
        return "the X display has no RandR";

    const auto root = DefaultRootWindow (display);
    auto* resources = XRRGetScreenResources (display, root);
    if (resources == nullptr || resources->ncrtc < 1)
        return "the X display has no CRTC";

    const auto crtc = resources->crtcs[0];
    auto* info = XRRGetCrtcInfo (display, resources, crtc);
    std::string error;
    if (info == nullptr || info->noutput < 1)
        error = "the X display's CRTC drives no output";
    else
    {
        // Blanking as a monitor's standard timings leave it (VESA 1024 x 768 at 60 Hz: 1344 x 806
        // in all); the dot clock then gives the rate.
        XRRModeInfo mode {};
        auto name = std::to_string (info->width) + "x" + std::to_string (info->height) + "@" + std::to_string ((int) hertz);
        mode.width = info->width;
        mode.height = info->height;
        mode.hTotal = info->width + 320;
        mode.vTotal = info->height + 38;
        // At 1024 x 768 and 60 Hz this is 60 * 1344 * 806 = 64,995,840 pixels a second.
        mode.dotClock = (unsigned long) std::lround (hertz * mode.hTotal * mode.vTotal);
        // Points into the local string, which must therefore outlive XRRCreateMode.
        mode.name = name.data();
        mode.nameLength = (unsigned int) name.size();

        const auto id = XRRCreateMode (display, root, &mode);
        XRRAddOutputMode (display, info->outputs[0], id);
        if (XRRSetCrtcConfig (display, resources, crtc, CurrentTime, info->x, info->y, id, info->rotation,
                              info->outputs, info->noutput) != RRSetConfigSuccess)
            error = "the X display refused the new mode";

        // Xlib takes format 32 data as an array of long, even where long has 64 bits.
        const long workArea[] { 0, 0, (long) info->width, (long) info->height };
        XChangeProperty (display, root, XInternAtom (display, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                         PropModeReplace, reinterpret_cast<const unsigned char*> (workArea), 4);
        // Waits until the server has handled the buffered requests, so the property is set before
        // returning.
        XSync (display, False);
    }

    if (info != nullptr)
        XRRFreeCrtcInfo (info);
    XRRFreeScreenResources (resources);
    return error;
}
