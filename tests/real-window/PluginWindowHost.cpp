/*
 * Hosts a plug-in's editor in a real X11 window, drives it with synthetic pointer and key input,
 * and reads the result back from the screen. The plug-in's descriptors and timers are served only
 * while pump() or waitForWindowEvent() turns the run loop, so each input method sends its event
 * and then pumps for a short while. Parameter edits made meanwhile collect in the component
 * handler until takeEdits() fetches them. openEditor() must succeed before the window, input and
 * screen methods are used, since they rely on the window, view or run loop it creates. Everything
 * runs on the calling thread.
 */
#include "real-window/PluginWindowHost.h"
#include "real-window/XOutputBuffer.h"

#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/vst/utility/stringconvert.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

using namespace Steinberg;

namespace x11host
{
    // The host's side of an open view: the frame the view resizes through, and the run loop it
    // finds by asking the frame for IRunLoop (as the SDK documents for Linux).
    class RunLoopAndFrame : public U::Implements<U::Directly<IPlugFrame, Linux::IRunLoop>>
    {
    public:
        using Clock = std::chrono::steady_clock;

        RunLoopAndFrame (Display* d, Window w) : xDisplay (d), window (w) {}

        //==============================================================================
        tresult PLUGIN_API resizeView (IPlugView* resizedView, ViewRect* newSize) override
        {
            // The X window takes the new size first, and XSync waits until the server has handled
            // the request, so the view finds its parent already resized when onSize() runs. The
            // view's own answer is the result.
            if (resizedView == nullptr || newSize == nullptr)
                return kInvalidArgument;

            XResizeWindow (xDisplay, window, (unsigned) newSize->getWidth(), (unsigned) newSize->getHeight());
            XSync (xDisplay, False);
            return resizedView->onSize (newSize);
        }

        //==============================================================================
        tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
        {
            if (handler == nullptr)
                return kInvalidArgument;

            handlers.push_back ({ handler, fd });
            return kResultTrue;
        }

        tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
        {
            // Removes every descriptor registered for this handler, and reports success even if
            // there was none.
            handlers.erase (std::remove_if (handlers.begin(), handlers.end(),
                                            [handler] (const FdHandler& h) { return h.handler == handler; }),
                            handlers.end());
            return kResultTrue;
        }

        tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
        {
            // An interval of 0 is refused because such a timer would be due on every turn, and
            // runOnce() would never wait.
            if (handler == nullptr || milliseconds == 0)
                return kInvalidArgument;

            const auto interval = std::chrono::milliseconds (milliseconds);
            // The first call comes one full interval after registration, not at once.
            timers.push_back ({ handler, interval, Clock::now() + interval });
            return kResultTrue;
        }

        tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
        {
            timers.erase (std::remove_if (timers.begin(), timers.end(),
                                          [handler] (const Timer& t) { return t.handler == handler; }),
                          timers.end());
            return kResultTrue;
        }

        //==============================================================================
        // One turn: waits for a descriptor (the plug-in's or the window's own connection) or the
        // next timer, at most until `deadline`, and runs what is due.
        void runOnce (Clock::time_point deadline)
        {
            // The wait ends at the earliest timer or at the deadline, whichever is sooner: with 40
            // ms to the deadline and timers due in 25 and 60 ms, it is 25 ms.
            auto wakeAt = deadline;
            for (const auto& t : timers)
                wakeAt = std::min (wakeAt, t.due);

            std::vector<pollfd> fds;
            for (const auto& h : handlers)
                fds.push_back ({ h.fd, POLLIN, 0 });
            // The X connection goes last, after one entry for each handler. The code below relies
            // on this: fds[i] belongs to handler i, and fds.back() is the connection.
            fds.push_back ({ ConnectionNumber (xDisplay), POLLIN, 0 });

            // As an event loop on the connection's descriptor does: the output flushed, events that
            // earlier replies brought in taken at once, and the socket read only when it is ready,
            // so an idle turn costs the X connection no system call.
            if (hasUnsentRequests (xDisplay))
                XFlush (xDisplay);
            // Rounded up, as event loops round a wait for poll(): rounded down, the last part of a
            // millisecond before a timer would be spent turning with a timeout of 0.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds> (wakeAt - Clock::now()).count();
            // Events already in Xlib's queue no longer make the socket readable, so poll() must
            // not sleep on them and gets a timeout of 0. Otherwise 0.4 ms left becomes 1 ms, and a
            // time already past becomes 0 rather than a negative value, which would make poll()
            // wait without limit.
            const auto timeout = XEventsQueued (xDisplay, QueuedAlready) > 0 ? 0 : (int) std::max<long long> (0, wait);

            auto connectionReady = false;
            if (poll (fds.data(), (nfds_t) fds.size(), timeout) > 0)
            {
                // A handler may unregister itself or others while it runs: work from a copy and
                // call only those still registered.
                const auto snapshot = handlers;
                // The indexes of fds and the copy agree because no plug-in code runs between
                // building the one and taking the other. Hang-ups and errors are passed on like
                // readable data, since poll() would otherwise return for them again and again with
                // nobody told.
                for (size_t i = 0; i < snapshot.size(); ++i)
                    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && isRegistered (snapshot[i]))
                        snapshot[i].handler->onFDIsSet (snapshot[i].fd);
                connectionReady = (fds.back().revents & (POLLIN | POLLHUP | POLLERR)) != 0;
            }

            // The host window's own events need nothing but reading.
            if (connectionReady)
                XEventsQueued (xDisplay, QueuedAfterReading);
            while (XEventsQueued (xDisplay, QueuedAlready) > 0)
            {
                XEvent event;
                XNextEvent (xDisplay, &event);
                // Only the type is kept, which is all sawEvent() needs to find.
                events.push_back (event.type);
            }

            const auto now = Clock::now();
            // Timers run from a copy, as onTimer() may register or unregister timers and so move
            // the elements of the live list.
            const auto due = timers;
            for (const auto& t : due)
            {
                if (t.due > now)
                    continue;

                // The live entry is rearmed before the call, and from the present time rather than
                // from the missed due time. A 20 ms timer due at 100 but served at 135 runs once
                // and is next due at 155, so a late turn causes no burst of calls to catch up.
                for (auto& live : timers)
                    if (live.handler == t.handler)
                        live.due = now + live.interval;

                t.handler->onTimer();
            }
        }

        // Looks for the event type among those read so far and uses it up, together with
        // everything that came before it. With ReparentNotify, MapNotify and ConfigureNotify
        // recorded, asking for MapNotify leaves only ConfigureNotify; a type that isn't found
        // leaves the list untouched.
        bool sawEvent (int type)
        {
            const auto found = std::find (events.begin(), events.end(), type);
            if (found == events.end())
                return false;
            events.erase (events.begin(), found + 1);
            return true;
        }

    private:
        struct FdHandler
        {
            Linux::IEventHandler* handler;
            Linux::FileDescriptor fd;
        };

        struct Timer
        {
            Linux::ITimerHandler* handler;
            std::chrono::milliseconds interval;
            Clock::time_point due;
        };

        // Both handler and descriptor must match, since one handler can be registered for several
        // descriptors.
        bool isRegistered (const FdHandler& h) const
        {
            return std::any_of (handlers.begin(), handlers.end(),
                                [&h] (const FdHandler& o) { return o.handler == h.handler && o.fd == h.fd; });
        }

        Display* xDisplay;
        Window window;
        std::vector<FdHandler> handlers;
        std::vector<Timer> timers;
        std::vector<int> events;
    };

    // Receives the controller's edit calls and keeps them in the order they came, so a gesture
    // reads as begin, its perform values, then end. Begin and end carry 0.0 as a filler, not as a
    // parameter value. Restart requests are accepted but leave no trace in the list.
    class RecordingComponentHandler : public U::Implements<U::Directly<Vst::IComponentHandler>>
    {
    public:
        tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return record ({ Edit::Kind::begin, id, 0.0 }); }
        tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override { return record ({ Edit::Kind::perform, id, value }); }
        tresult PLUGIN_API endEdit (Vst::ParamID id) override { return record ({ Edit::Kind::end, id, 0.0 }); }
        tresult PLUGIN_API restartComponent (int32) override { return kResultTrue; }

        std::vector<Edit> edits;

    private:
        tresult record (Edit edit)
        {
            edits.push_back (edit);
            return kResultTrue;
        }
    };

    //==============================================================================
    PluginWindowHost::PluginWindowHost (const std::string& bundlePath)
    {
        xDisplay = XOpenDisplay (nullptr);
        if (xDisplay == nullptr)
            throw std::runtime_error ("no X display");

        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (! XTestQueryExtension (xDisplay, &eventBase, &errorBase, &major, &minor))
            throw std::runtime_error ("the X display has no XTest");

        // The context has to be set before provider->initialize(), because the provider passes it
        // to the plug-in's objects when it initialises them.
        Vst::PluginContextFactory::instance().setPluginContext (&hostApplication);

        // Loaded as every host here loads it; the SDK's factory wrapper then lists its classes.
        module = std::make_unique<Vst3Module> (Vst3Module::binaryInBundle (bundlePath));
        const VST3::Hosting::PluginFactory factory (IPtr<IPluginFactory> (module->factory()));
        for (const auto& info : factory.classInfos())
        {
            // The first audio effect class in the factory's order is used; any later ones are
            // ignored.
            if (info.category() == kVstAudioEffectClass)
            {
                provider = std::make_unique<Vst::PlugProvider> (factory, info, true);
                break;
            }
        }

        if (provider == nullptr || ! provider->initialize() || provider->getControllerPtr() == nullptr)
            throw std::runtime_error ("the bundle's effect did not initialise");

        componentHandler = owned (new RecordingComponentHandler());
        provider->getControllerPtr()->setComponentHandler (componentHandler);
    }

    // Goes from the plug-in's objects outwards. The view is closed while its controller still
    // exists, the provider is dropped before the module that holds the plug-in's code, and the
    // display closes last because closeEditor() still needs it.
    PluginWindowHost::~PluginWindowHost()
    {
        closeEditor();

        if (provider != nullptr)
            provider->getControllerPtr()->setComponentHandler (nullptr);

        provider.reset();
        module.reset();
        XCloseDisplay (xDisplay);
    }

    Vst::IEditController& PluginWindowHost::controller() const
    {
        return *provider->getControllerPtr();
    }

    Vst::IComponent& PluginWindowHost::component() const
    {
        return *provider->getComponentPtr();
    }

    // Compares the whole title exactly, including case, after converting it from the SDK's UTF-16.
    // If two parameters share a title, the lower index wins.
    Vst::ParamID PluginWindowHost::parameterId (const std::string& title) const
    {
        for (int32 i = 0; i < controller().getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            if (controller().getParameterInfo (i, info) == kResultOk && VST3::StringConvert::convert (info.title) == title)
                return info.id;
        }

        throw std::runtime_error ("no parameter titled " + title);
    }

    //==============================================================================
    void PluginWindowHost::openEditor (std::optional<double> scaleBeforeAttach)
    {
        view = owned (controller().createView (Vst::ViewType::kEditor));
        if (view == nullptr)
            throw std::runtime_error ("the plug-in made no editor view");

        if (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
            throw std::runtime_error ("the view does not embed in an X11 window");

        // Asked once before any scale, as a host does when it first meets the view.
        ViewRect size;
        if (view->getSize (&size) != kResultTrue)
            throw std::runtime_error ("the view reports no size");

        if (scaleBeforeAttach)
        {
            // The window doesn't exist yet, so setContentScale() skips its pump, which would need
            // the run loop created further down. The size is read again because the scale may have
            // changed it, and the window is created at that size.
            setContentScale (*scaleBeforeAttach);
            view->getSize (&size);
        }

        sizeBeforeAttach = size;

        const auto screen = DefaultScreen (xDisplay);
        window = XCreateSimpleWindow (xDisplay, RootWindow (xDisplay, screen), 0, 0,
                                      (unsigned) size.getWidth(), (unsigned) size.getHeight(), 0,
                                      BlackPixel (xDisplay, screen), BlackPixel (xDisplay, screen));
        XStoreName (xDisplay, window, "Zintra test host");

        // Ask a window manager, if there is one, to leave the window where it was put.
        XSizeHints hints {};
        hints.flags = USPosition | PPosition;
        XSetWMNormalHints (xDisplay, window, &hints);

        // StructureNotifyMask must be selected before the window is mapped, or the server would
        // not report the MapNotify awaited below. The run loop must exist by then too, as it is
        // what reads the event.
        XSelectInput (xDisplay, window, StructureNotifyMask);
        runLoop = owned (new RunLoopAndFrame (xDisplay, window));
        XMapWindow (xDisplay, window);
        waitForWindowEvent (MapNotify);

        // The frame is set before attaching so that the view can already find the run loop through
        // it and register its descriptors and timers inside attached().
        view->setFrame (runLoop);
        if (view->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) != kResultTrue)
            throw std::runtime_error ("the view did not attach");

        // The view's handlers run only while the loop turns, so this gives it time to settle and
        // draw before the caller looks at it.
        pump (std::chrono::milliseconds (300));
    }

    void PluginWindowHost::setContentScale (double scale)
    {
        FUnknownPtr<IPlugViewContentScaleSupport> scaling (view);
        if (scaling == nullptr || scaling->setContentScaleFactor ((IPlugViewContentScaleSupport::ScaleFactor) scale) != kResultTrue)
            throw std::runtime_error ("the view takes no content scale");

        // With a window open, the loop is turned so that the view can carry out any resize or
        // redraw the new scale brings.
        if (window != 0)
            pump (std::chrono::milliseconds (300));
    }

    // Does nothing when no view is held, so it can be called twice and the destructor can call it
    // regardless. The view is removed and released before its parent window is destroyed, and the
    // run loop goes last so that the view can still unregister its handlers while it shuts down.
    // Setting window to 0 tells setContentScale() there is nothing to pump.
    void PluginWindowHost::closeEditor()
    {
        if (view == nullptr)
            return;

        view->removed();
        view->setFrame (nullptr);
        view = nullptr;

        XDestroyWindow (xDisplay, window);
        XSync (xDisplay, False);
        window = 0;
        runLoop = nullptr;
    }

    // This is what the view says its size is; windowBounds() gives what the X server has. The view
    // must be open.
    ViewRect PluginWindowHost::reportedSize() const
    {
        ViewRect size;
        view->getSize (&size);
        return size;
    }

    Rect PluginWindowHost::windowBounds() const
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (xDisplay, window, &attributes);

        int x = 0, y = 0;
        Window child = 0;
        // The position in the attributes is relative to the parent, which may be a window
        // manager's frame, so the window's own corner is translated to root coordinates instead.
        XTranslateCoordinates (xDisplay, window, DefaultRootWindow (xDisplay), 0, 0, &x, &y, &child);
        return { x, y, attributes.width, attributes.height };
    }

    //==============================================================================
    void PluginWindowHost::movePointerTo (int x, int y)
    {
        const auto bounds = windowBounds();
        // x and y count from the window's top left corner: with the window at (100, 50), a move to
        // (20, 10) puts the pointer at (120, 60) on the screen. The -1 means the screen the
        // pointer is on.
        XTestFakeMotionEvent (xDisplay, -1, bounds.left + x, bounds.top + y, CurrentTime);
        // Sends the buffered request now; the pump then lets the plug-in react before the method
        // returns.
        XFlush (xDisplay);
        pump (std::chrono::milliseconds (40));
    }

    // Button 1 stays down until releaseButton(), so calls to movePointerTo() in between make a
    // drag.
    void PluginWindowHost::pressButton()
    {
        XTestFakeButtonEvent (xDisplay, 1, True, CurrentTime);
        XFlush (xDisplay);
        pump (std::chrono::milliseconds (40));
    }

    void PluginWindowHost::releaseButton()
    {
        XTestFakeButtonEvent (xDisplay, 1, False, CurrentTime);
        XFlush (xDisplay);
        pump (std::chrono::milliseconds (40));
    }

    void PluginWindowHost::pressKey (unsigned long keysym, bool withShift)
    {
        const auto shift = XKeysymToKeycode (xDisplay, XK_Shift_L);
        const auto code = XKeysymToKeycode (xDisplay, keysym);
        // Both keycodes are looked up before any event is sent, so a missing key throws without
        // leaving Shift held down. The keycode names only the physical key: the keysyms for "a"
        // and "A" normally give the same one, and withShift decides which is typed.
        if (code == 0 || shift == 0)
            throw std::runtime_error ("the display's keyboard has no such key");

        if (withShift)
            XTestFakeKeyEvent (xDisplay, shift, True, CurrentTime);
        XTestFakeKeyEvent (xDisplay, code, True, CurrentTime);
        XTestFakeKeyEvent (xDisplay, code, False, CurrentTime);
        if (withShift)
            XTestFakeKeyEvent (xDisplay, shift, False, CurrentTime);
        XFlush (xDisplay);
        pump (std::chrono::milliseconds (60));
    }

    // The key stays down on the X server, for whichever window has the focus, until releaseKey()
    // is called with the same keysym.
    void PluginWindowHost::holdKey (unsigned long keysym)
    {
        const auto code = XKeysymToKeycode (xDisplay, keysym);
        if (code == 0)
            throw std::runtime_error ("the display's keyboard has no such key");

        XTestFakeKeyEvent (xDisplay, code, True, CurrentTime);
        XFlush (xDisplay);
        pump (std::chrono::milliseconds (60));
    }

    void PluginWindowHost::releaseKey (unsigned long keysym)
    {
        XTestFakeKeyEvent (xDisplay, XKeysymToKeycode (xDisplay, keysym), False, CurrentTime);
        XFlush (xDisplay);
        pump (std::chrono::milliseconds (60));
    }

    // The result is an X window id, or one of the special values None and PointerRoot when no
    // particular window has the focus.
    unsigned long PluginWindowHost::inputFocus() const
    {
        Window focus = 0;
        int revertTo = 0;
        XGetInputFocus (xDisplay, &focus, &revertTo);
        return focus;
    }

    void PluginWindowHost::focusHostWindow()
    {
        // X refuses the focus to a window that isn't viewable, which is why openEditor() waits for
        // the window to be mapped first.
        XSetInputFocus (xDisplay, window, RevertToParent, CurrentTime);
        XSync (xDisplay, False);
        pump (std::chrono::milliseconds (60));
    }

    void PluginWindowHost::pump (std::chrono::milliseconds duration)
    {
        // Each turn gets the same end time, so the timers and descriptors served on the way don't
        // extend the total, beyond the one still running when the time is up.
        const auto deadline = RunLoopAndFrame::Clock::now() + duration;
        while (RunLoopAndFrame::Clock::now() < deadline)
            runLoop->runOnce (deadline);
    }

    void PluginWindowHost::waitForWindowEvent (int type)
    {
        const auto deadline = RunLoopAndFrame::Clock::now() + std::chrono::seconds (5);
        // The event is looked for before the clock is checked, so one that has already arrived
        // counts even when time is up. Turns of at most 20 ms keep the five second limit checked
        // when nothing happens.
        while (! runLoop->sawEvent (type))
        {
            if (RunLoopAndFrame::Clock::now() > deadline)
                throw std::runtime_error ("the host window never showed");
            runLoop->runOnce (RunLoopAndFrame::Clock::now() + std::chrono::milliseconds (20));
        }
    }

    //==============================================================================
    std::optional<Rect> PluginWindowHost::findColour (std::uint32_t rgb) const
    {
        const auto bounds = windowBounds();
        // The pixels come from the root window, so this sees what is on the screen in that area,
        // including another window lying on top. The area must lie within the screen, or X rejects
        // the request.
        auto* image = XGetImage (xDisplay, DefaultRootWindow (xDisplay), bounds.left, bounds.top,
                                 (unsigned) bounds.width, (unsigned) bounds.height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return std::nullopt;

        // These start beyond the opposite edges so that the first match replaces all four, and a
        // right that is still -1 afterwards means there was no match.
        int left = bounds.width, top = bounds.height, right = -1, bottom = -1;
        for (int y = 0; y < bounds.height; ++y)
        {
            for (int x = 0; x < bounds.width; ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                // The masks drop any bits outside the three colours, and the shifts expect red in
                // bits 16 to 23 and green in 8 to 15: a pixel of 0xff336699 gives 0x33, 0x66 and
                // 0x99, which match an rgb of 0x336699.
                const auto r = (pixel & image->red_mask) >> 16;
                const auto g = (pixel & image->green_mask) >> 8;
                const auto b = pixel & image->blue_mask;

                if (((r << 16) | (g << 8) | b) == rgb)
                {
                    left = std::min (left, x);
                    top = std::min (top, y);
                    right = std::max (right, x);
                    bottom = std::max (bottom, y);
                }
            }
        }

        XDestroyImage (image);

        if (right < 0)
            return std::nullopt;

        // The edges are inclusive, hence the + 1: matches from x = 10 to 19 give a width of 10.
        // The position is relative to the window, as the image began at its corner.
        return Rect { left, top, right - left + 1, bottom - top + 1 };
    }

    std::uint32_t PluginWindowHost::pixelAt (int x, int y) const
    {
        const auto bounds = windowBounds();
        auto* image = XGetImage (xDisplay, DefaultRootWindow (xDisplay), bounds.left + x, bounds.top + y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            throw std::runtime_error ("the screen could not be read");

        const auto pixel = XGetPixel (image, 0, 0);
        XDestroyImage (image);
        // Keeps the low 24 bits, so the result can be compared with the same 0xRRGGBB values that
        // findColour() takes.
        return (std::uint32_t) (pixel & 0xffffff);
    }

    void PluginWindowHost::saveScreenshot (const std::string& path) const
    {
        const auto bounds = windowBounds();
        auto* image = XGetImage (xDisplay, DefaultRootWindow (xDisplay), bounds.left, bounds.top,
                                 (unsigned) bounds.width, (unsigned) bounds.height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return;

        std::ofstream out (path, std::ios::binary);
        // This is a binary PPM: a text header, then three bytes per pixel in the order red, green,
        // blue, row by row from the top. A 2 by 1 image has six bytes after the header.
        out << "P6\n"
            << bounds.width << " " << bounds.height << "\n255\n";
        for (int y = 0; y < bounds.height; ++y)
        {
            for (int x = 0; x < bounds.width; ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                out.put ((char) ((pixel >> 16) & 0xff)).put ((char) ((pixel >> 8) & 0xff)).put ((char) (pixel & 0xff));
            }
        }

        XDestroyImage (image);
    }

    std::vector<Edit> PluginWindowHost::takeEdits()
    {
        // The list is left empty, so each call returns only the edits made since the one before.
        return std::exchange (componentHandler->edits, {});
    }
}
