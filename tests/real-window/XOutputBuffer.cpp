#include "real-window/XOutputBuffer.h"

// Xlib's own definition of the Display, with its output buffer. Kept to this file: it also defines
// min and max as macros.
#include <X11/Xlibint.h>

namespace x11host
{
    bool hasUnsentRequests (Display* display) { return display->bufptr != display->buffer; }
}
