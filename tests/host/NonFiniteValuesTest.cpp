// No value from outside the plug-in becomes NaN or infinite: every way a value comes in, given NaN,
// +inf or -inf, leaves the parameter as it was (or, for a stored state, at its default, as a state
// names values that are not there), and a finite value beyond the range clamps as the parameter's
// range clamps it (or, for the tools, is refused with a message). The ways in: the VST3 edit
// controller, the parameter changes of a process() call, a screen reader's value interface, the
// state blob and the tools' options. Shown on detune (-1 to 1, default 0).
#include "editor/EditorTestSupport.h"
#include "editor/PluginEditor.h"
#include "editor/XYPad.h"
#include "support/ProcessorHelpers.h"
#include "tools/shared/CommandLineOptions.h"
#include "support/StateFrame.h"
#include "Vst3BundleHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();

    // Detune in its own units and normalised.
    double plainFor (double normalised) { return -1.0 + 2.0 * normalised; }
    double normalisedFor (double plain) { return (plain + 1.0) / 2.0; }

    std::string text (double plain)
    {
        if (std::isnan (plain))
            return "nan";
        if (std::isinf (plain))
            return plain > 0 ? "inf" : "-inf";
        return juce::String (plain).toStdString();
    }

    // The plug-in in-process with its editor in a window: JUCE gives accessibility handlers only
    // to components in one.
    struct EditorInWindow
    {
        EditorInWindow()
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        juce::AccessibilityValueInterface* detuneControl()
        {
            auto* pad = editor->getChildComponent (0);
            auto* handler = pad != nullptr ? pad->getAccessibilityHandler() : nullptr;
            if (handler == nullptr || handler->getChildren().empty())
                return nullptr;
            return handler->getChildren().front()->getValueInterface();
        }

        double detune() { return normalisedFor (testing_support::parameterValue (processor, "detuneKnob")); }

        AudioPluginAudioProcessor processor;
        testing_support::EditorWindow editor = testing_support::openEditor (processor);
    };

    // One way in: how a value (normalised) is handed in, how the parameter then reads (normalised),
    // and the entry point's rule for what it cannot take.
    struct EntryPoint
    {
        const char* name;
        std::function<void (double)> set;
        std::function<double()> read;
        bool nonFiniteGivesTheDefault = false;
        bool outOfRangeIsRefused = false;
    };
}

TEST (NonFiniteValues, NoEntryPointLetsOneInAndOutOfRangeValuesClamp)
{
    Vst3BundleHost bundle (ZINTRA_BUNDLE_BINARY, 48000.0, 64);
    ASSERT_EQ (bundle.parameterCount(), 6);
    EditorInWindow inProcess;
    ASSERT_NE (inProcess.detuneControl(), nullptr);
    AudioPluginAudioProcessor restored;
    tools::ParameterValues options;

    const std::vector<EntryPoint> entryPoints {
        { "edit controller", [&] (double v) { bundle.setParameterFromController (0, v); }, [&] { return bundle.parameterInController (0); } },
        { "accessibility value", [&] (double v) { inProcess.detuneControl()->setValue (plainFor (v)); }, [&] { return inProcess.detune(); } },
        { "accessibility text", [&] (double v) { inProcess.detuneControl()->setValueAsString (text (plainFor (v))); },
          [&] { return inProcess.detune(); } },
        { "state blob",
          [&] (double v) {
              const auto blob = testing_support::stateFrame ("<Parameters><PARAM id=\"detuneKnob\" value=\"" + text (plainFor (v)) + "\"/></Parameters>");
              restored.setStateInformation (blob.getData(), (int) blob.getSize());
          },
          [&] { return normalisedFor (testing_support::parameterValue (restored, "detuneKnob")); }, true },
        { "tool option",
          [&] (double v) {
              tools::ArgumentReader reader ({ "--detune", text (plainFor (v)) });
              reader.next();
              tools::readParameterOption (reader, options);
          },
          [&] { return options[0].has_value() ? normalisedFor (*options[0]) : -1.0; }, false, true },
    };

    for (const auto& entry : entryPoints)
    {
        SCOPED_TRACE (entry.name);
        const auto start = 0.3;
        entry.set (start);
        ASSERT_NEAR (entry.read(), start, 1e-6);

        for (const auto bad : { notANumber, infinity, -infinity })
        {
            SCOPED_TRACE (bad);
            entry.set (bad);
            EXPECT_NEAR (entry.read(), entry.nonFiniteGivesTheDefault ? 0.5 : start, 1e-6);
            entry.set (start);
        }

        for (const auto& [beyond, clamped] : { std::pair { 1.7, 1.0 }, std::pair { -0.5, 0.0 } })
        {
            SCOPED_TRACE (beyond);
            entry.set (beyond);
            EXPECT_NEAR (entry.read(), entry.outOfRangeIsRefused ? start : clamped, 1e-6);
            entry.set (start);
        }
    }
}

// A process() call's parameter changes: a non-finite value changes nothing (the output is what a
// host that sent no change hears, and finite), a value beyond the range is the range's end.
TEST (NonFiniteValues, ProcessCallChangesKeepTheValueOrClamp)
{
    constexpr int blockSize = 64;
    const auto render = [] (std::vector<double> values) {
        Vst3BundleHost host (ZINTRA_BUNDLE_BINARY, 48000.0, blockSize);
        std::vector<float> left (blockSize), right (blockSize), out[2] { std::vector<float> (blockSize), std::vector<float> (blockSize) }, all;
        float* inputs[] { left.data(), right.data() };
        float* outputs[] { out[0].data(), out[1].data() };
        for (size_t block = 0; block < values.size(); ++block)
        {
            for (int n = 0; n < blockSize; ++n)
                right[(size_t) n] = -(left[(size_t) n] = 0.6f * std::sin (0.05f * (float) ((int) block * blockSize + n)));
            host.setEveryParameter (values[block]);
            host.process (inputs, outputs, blockSize);
            all.insert (all.end(), out[0].begin(), out[0].end());
        }
        return all;
    };

    // heard: what the plug-in should make of what was sent; NaN for "nothing", where the expected
    // run sends the value before it again, which changes nothing.
    struct Case
    {
        const char* name;
        double sent, heard;
    };
    for (const auto& c : { Case { "nan", notANumber, notANumber }, Case { "+inf", infinity, notANumber }, Case { "-inf", -infinity, notANumber },
                           Case { "beyond the top", 1.7, 1.0 }, Case { "beyond the bottom", -0.5, 0.0 } })
    {
        SCOPED_TRACE (c.name);
        const auto actual = render ({ 0.3, c.sent, 0.3 });
        const auto expected = render ({ 0.3, std::isnan (c.heard) ? 0.3 : c.heard, 0.3 });
        EXPECT_EQ (actual, expected);
        for (const auto sample : actual)
            ASSERT_TRUE (std::isfinite (sample));
    }
}
