#pragma once

#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "public.sdk/source/vst/hosting/module.h" // the factory wrapper
#include "Vst3Module.h"
#include "public.sdk/source/vst/hosting/plugprovider.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Xlib's own declaration; its header is kept out of here, as its macros (None, Bool, Status)
// collide with names in other headers, GoogleTest's among them.
typedef struct _XDisplay Display;

// A small VST3 host written on the SDK's own hosting classes, with no JUCE in it: it loads a
// bundle, shows the plug-in's editor in a real top-level X window, runs the plug-in's file
// descriptors and timers from its own run loop, drives the pointer with XTest and records what
// the plug-in tells its component handler. It installs no X error handler, so an X error caused
// by the plug-in ends the process, as it would end a host that relies on Xlib's default handler.
namespace x11host
{
    struct Edit
    {
        enum class Kind
        {
            begin,
            perform,
            end
        };

        Kind kind;
        Steinberg::Vst::ParamID id;
        double value; // the normalised value of a perform, 0 otherwise
    };

    struct Rect
    {
        int left, top, width, height;
    };

    class RunLoopAndFrame;
    class RecordingComponentHandler;

    class PluginWindowHost
    {
    public:
        // Loads the bundle and creates, initialises and connects its effect's component and controller.
        explicit PluginWindowHost (const std::string& bundlePath);
        ~PluginWindowHost();

        Steinberg::Vst::IEditController& controller() const;
        Steinberg::Vst::IComponent& component() const;
        Steinberg::Vst::ParamID parameterId (const std::string& title) const;

        // Creates the editor's view, gives it the scale first when asked to, makes a top-level
        // window of the size the view reports, attaches the view to it, and lets it settle.
        void openEditor (std::optional<double> scaleBeforeAttach = std::nullopt);
        void setContentScale (double scale);
        void closeEditor();
        bool isEditorOpen() const { return view != nullptr; }

        Steinberg::ViewRect reportedSize() const;
        Steinberg::ViewRect reportedSizeBeforeAttach() const { return sizeBeforeAttach; }
        Rect windowBounds() const; // the host window, in screen coordinates

        // The pointer and its first button, at points given in the window's coordinates.
        void movePointerTo (int x, int y);
        void pressButton();
        void releaseButton();

        // A key pressed and released by XTest (an X keysym, such as XK_Tab), with Shift held
        // around it when asked. It goes wherever the X input focus is.
        void pressKey (unsigned long keysym, bool withShift = false);

        // A key pressed and left down, and released again.
        void holdKey (unsigned long keysym);
        void releaseKey (unsigned long keysym);

        // The X input focus: the window that holds it, and the host's own top-level window, which
        // the host focuses as a click on its own part of the window would.
        unsigned long inputFocus() const;
        unsigned long hostWindow() const { return window; }
        void focusHostWindow();

        // Runs the loop: the plug-in's file descriptors and timers, and the window's own events.
        void pump (std::chrono::milliseconds duration);

        // The smallest rectangle, in the window's coordinates, holding every pixel of exactly this
        // colour (0xRRGGBB) on the screen inside the window; nothing when there is none.
        std::optional<Rect> findColour (std::uint32_t rgb) const;

        // The colour (0xRRGGBB) of one pixel on the screen, at a point in the window's coordinates.
        std::uint32_t pixelAt (int x, int y) const;

        // What the screen shows inside the window, as a binary PPM file: for looking at a failure.
        void saveScreenshot (const std::string& path) const;

        std::vector<Edit> takeEdits();

        Display* display() const { return xDisplay; }

    private:
        void waitForWindowEvent (int type);

        Steinberg::Vst::HostApplication hostApplication;
        std::unique_ptr<Vst3Module> module;
        std::unique_ptr<Steinberg::Vst::PlugProvider> provider;
        Steinberg::IPtr<RunLoopAndFrame> runLoop;
        Steinberg::IPtr<RecordingComponentHandler> componentHandler;
        Steinberg::IPtr<Steinberg::IPlugView> view;
        Steinberg::ViewRect sizeBeforeAttach;

        Display* xDisplay = nullptr;
        unsigned long window = 0; // an X Window
    };
}
