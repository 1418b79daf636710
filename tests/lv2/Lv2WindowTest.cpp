// The plug-in's own window through the LV2 UI extension, in a host that is not JUCE: lilv for the
// plug-in (lv2/Lv2BundleHost), suil for its X11 UI, embedded in a top-level X window of the
// host's own on a display of the test's own. The host drives the UI's idle interface from its main
// thread, as LV2 hosts do, and runs the plug-in's blocks on an audio thread of its own, where it
// sends parameter changes as patch:Set messages: the thumbs move to where the new values put
// them. Closing the window leaves no window, thread or X client behind, and nor does unloading.
#include "lv2/Lv2BundleHost.h"
#include "support/ThreadsOfThisProcess.h"

#include <gtest/gtest.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <suil/suil.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

// Xlib last: its macros (None, Bool, Status) collide with names in GoogleTest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

// Xlib's macros that collide with GoogleTest and the standard library.
#undef None
#undef Bool
#undef Status

using namespace std::chrono_literals;
using lv2host::Lv2BundleHost;

namespace
{
    // The window's layout: a 350 x 250 pad at (25, 25), thumbs 40 across, so a thumb's left edge
    // travels 0..310 inside the pad from a horizontal parameter's minimum to its maximum.
    constexpr int padLeft = 25, thumbSize = 40, horizontalTravel = 310;
    constexpr std::uint32_t red = 0xff9696; // the detune and bit-depth thumb

    int threadsInThisProcess() { return (int) testing_support::threadsOfThisProcess().size(); }

    int clientsOfTheDisplay (Display* display)
    {
        int count = 0;
        XResClient* clients = nullptr;
        if (XResQueryClients (display, &count, &clients) == 0)
            return -1;
        XFree (clients);
        return count;
    }

    int childrenOf (Display* display, Window window)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return -1;
        if (children != nullptr)
            XFree (children);
        return (int) count;
    }

    // A host's top-level window and the plug-in's UI in it, loaded through suil.
    class WindowHost
    {
    public:
        WindowHost (Lv2BundleHost& pluginHost, Display* d) : host (pluginHost), display (d)
        {
            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 400, 300, 0, 0, 0xffffff);
            XMapWindow (display, window);
            XSync (display, 0);
        }

        ~WindowHost()
        {
            close();
            XDestroyWindow (display, window);
            XSync (display, 0);
        }

        void open()
        {
            const LilvUIs* uis = lilv_plugin_get_uis (host.plugin());
            ASSERT_EQ (lilv_uis_size (uis), 1u);
            const LilvUI* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
            LilvNode* x11 = lilv_new_uri (host.world(), LV2_UI__X11UI);
            ASSERT_TRUE (lilv_ui_is_a (ui, x11)) << "the UI should be an X11 UI";
            lilv_node_free (x11);

            char* bundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
            char* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);

            // What the UI's description requires (ui:parent, instance access, URID map, the idle
            // interface) and ui:resize, by which it tells the host its size.
            parentFeature = { LV2_UI__parent, reinterpret_cast<void*> (window) };
            instanceFeature = { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (host.instance()) };
            mapFeature = { LV2_URID__map, &host.urids().mapFeature };
            idleFeature = { LV2_UI__idleInterface, nullptr };
            resize = { this, [] (LV2UI_Feature_Handle self, int width, int height) {
                          auto& h = *static_cast<WindowHost*> (self);
                          h.requestedSize = { width, height };
                          XResizeWindow (h.display, h.window, (unsigned) width, (unsigned) height);
                          return 0;
                      } };
            resizeFeature = { LV2_UI__resize, &resize };
            const LV2_Feature* features[] { &parentFeature, &instanceFeature, &mapFeature, &idleFeature, &resizeFeature, nullptr };

            suilHost = suil_host_new ([] (SuilController, uint32_t, uint32_t, uint32_t, const void*) {}, nullptr, nullptr, nullptr);
            ui_ = suil_instance_new (suilHost, this, LV2_UI__X11UI, host.pluginUri().c_str(), lilv_node_as_uri (lilv_ui_get_uri (ui)), LV2_UI__X11UI,
                                     bundle, binary, features);
            lilv_free (bundle);
            lilv_free (binary);
            ASSERT_NE (ui_, nullptr) << "suil cannot instantiate the UI";
            idle = static_cast<const LV2UI_Idle_Interface*> (suil_instance_extension_data (ui_, LV2_UI__idleInterface));
            ASSERT_NE (idle, nullptr) << "the UI has no idle interface";
            widget = (Window) reinterpret_cast<std::uintptr_t> (suil_instance_get_widget (ui_));
            pump (300ms);
        }

        void close()
        {
            if (ui_ != nullptr)
                suil_instance_free (ui_);
            if (suilHost != nullptr)
                suil_host_free (suilHost);
            ui_ = nullptr;
            suilHost = nullptr;
            widget = 0;
            XSync (display, 0);
        }

        // The host's UI loop: the UI's idle callback about 60 times a second, and the host's own X events.
        void pump (std::chrono::milliseconds duration)
        {
            const auto end = std::chrono::steady_clock::now() + duration;
            while (std::chrono::steady_clock::now() < end)
            {
                while (XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);
                }
                if (ui_ != nullptr)
                {
                    EXPECT_EQ (idle->idle (suil_instance_get_handle (ui_)), 0) << "the UI asked to be closed";
                }
                std::this_thread::sleep_for (16ms);
            }
        }

        // The leftmost and rightmost columns in the UI's window holding a pixel of exactly this colour.
        std::optional<std::pair<int, int>> columnsOf (std::uint32_t rgb)
        {
            XWindowAttributes attributes;
            if (widget == 0 || XGetWindowAttributes (display, widget, &attributes) == 0)
                return std::nullopt;
            XImage* image = XGetImage (display, widget, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
            if (image == nullptr)
                return std::nullopt;
            std::optional<std::pair<int, int>> found;
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                    if ((XGetPixel (image, x, y) & 0xffffff) == rgb)
                        found = found ? std::pair (std::min (found->first, x), std::max (found->second, x)) : std::pair (x, x);
            XDestroyImage (image);
            return found;
        }

        // Where the thumb of this colour is drawn: its left edge in the pad, once it has settled.
        std::optional<int> thumbLeft (std::uint32_t rgb)
        {
            const auto columns = columnsOf (rgb);
            if (! columns)
                return std::nullopt;
            const auto width = columns->second - columns->first + 1;
            return columns->first - (thumbSize - width) / 2 - padLeft;
        }

        Window window = 0, widget = 0;
        std::pair<int, int> requestedSize { 0, 0 };

    private:
        Lv2BundleHost& host;
        Display* display;
        SuilHost* suilHost = nullptr;
        SuilInstance* ui_ = nullptr;
        const LV2UI_Idle_Interface* idle = nullptr;
        LV2UI_Resize resize {};
        LV2_Feature parentFeature {}, instanceFeature {}, mapFeature {}, idleFeature {}, resizeFeature {};
    };

    // A block on an audio thread of the host's own, with these parameter changes sent before it.
    void runBlockOnAudioThread (Lv2BundleHost& host, const std::vector<std::pair<size_t, float>>& changes)
    {
        std::thread audio ([&] {
            for (const auto& [index, value] : changes)
                host.setParameter (index, value);
            std::vector<float> in (256, 0.0f), left (256), right (256);
            const float* inputs[] { in.data(), in.data() };
            float* outputs[] { left.data(), right.data() };
            host.process (inputs, outputs, 256);
        });
        audio.join();
    }

    // The thumb's place once the window has drawn it: the last answer after at most two seconds.
    std::optional<int> settledThumbLeft (WindowHost& window, std::uint32_t rgb, int expected)
    {
        std::optional<int> left;
        for (int tries = 0; tries < 40; ++tries)
        {
            window.pump (50ms);
            left = window.thumbLeft (rgb);
            if (left && std::abs (*left - expected) <= 2)
                break;
        }
        return left;
    }
}

TEST (Lv2Window, OpensInAHostThatIsNotJuceFollowsTheHostAndLeavesNothingBehind)
{
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "no X display";
    const auto threadsBefore = threadsInThisProcess();
    const auto clientsBefore = clientsOfTheDisplay (display);
    const auto topLevelsBefore = childrenOf (display, DefaultRootWindow (display));

    {
        Lv2BundleHost host (ZINTRA_LV2_BUNDLE_PATH, 48000.0, 256);
        const auto detune = host.parameterIndex ("detune");
        runBlockOnAudioThread (host, { { detune, -1.0f } });
        const auto threadsWithPlugin = threadsInThisProcess();
        const auto clientsWithPlugin = clientsOfTheDisplay (display);

        WindowHost window (host, display);
        for (int cycle = 0; cycle < 3; ++cycle)
        {
            SCOPED_TRACE (testing::Message() << "opening " << cycle + 1);
            window.open();
            ASSERT_NE (window.widget, 0u) << "the UI gave no window";
            EXPECT_EQ (childrenOf (display, window.window), 1) << "the UI's window should be in the host's";
            std::cout << "the UI asked for " << window.requestedSize.first << " x " << window.requestedSize.second << "\n";
            EXPECT_EQ (window.requestedSize, std::make_pair (400, 300)) << "the UI should ask for the editor's size";

            // The host's changes from its audio thread: the red thumb goes to each end and back.
            for (const float value : { 1.0f, -1.0f, 0.0f })
            {
                SCOPED_TRACE (testing::Message() << "detune " << value);
                runBlockOnAudioThread (host, { { detune, value } });
                const auto expected = (int) std::lround ((value + 1.0f) / 2.0f * horizontalTravel);
                const auto left = settledThumbLeft (window, red, expected);
                ASSERT_TRUE (left.has_value()) << "the red thumb is not drawn";
                std::cout << "detune " << value << ": the red thumb's left edge at " << *left << " in the pad (expected " << expected << ")\n";
                EXPECT_NEAR (*left, expected, 2);
            }

            window.close();
            window.pump (100ms);
            EXPECT_EQ (childrenOf (display, window.window), 0) << "the UI's window is left behind";
            EXPECT_EQ (threadsInThisProcess(), threadsWithPlugin) << "threads left behind by the UI";
            EXPECT_EQ (clientsOfTheDisplay (display), clientsWithPlugin) << "X connections left behind by the UI";
            runBlockOnAudioThread (host, { { detune, -1.0f } });
        }
    }

    // The plug-in unloaded too: nothing of it is left on the display or in the process.
    EXPECT_EQ (childrenOf (display, DefaultRootWindow (display)), topLevelsBefore);
    EXPECT_EQ (clientsOfTheDisplay (display), clientsBefore);
    EXPECT_EQ (threadsInThisProcess(), threadsBefore);
    XCloseDisplay (display);
}
