#pragma once

#include "tools/shared/ParameterValues.h"

#include <juce_core/juce_core.h>

#include <optional>

// The command-line reading the project's tools share: options as "--name value" or "--name=value",
// and one option per parameter (from the parameter table), in the parameter's own units.
namespace tools
{
    class ArgumentReader
    {
    public:
        explicit ArgumentReader (juce::StringArray arguments);

        // Moves to the next argument; false when none is left.
        bool next();

        // The current argument; for "--name=value", only "--name".
        const juce::String& current() const noexcept { return name; }

        // Whether the current argument came as "--name=value": an error for an option without one.
        bool hasAttachedValue() const noexcept { return attachedValue.has_value(); }

        // The current option's value: what follows '=', or else the next argument, which is then
        // used up. Nothing when neither is there.
        std::optional<juce::String> value();

    private:
        juce::StringArray arguments;
        int index = -1;
        juce::String name;
        std::optional<juce::String> attachedValue;
    };

    // A decimal number filling the whole text but for surrounding spaces and one leading '+', finite,
    // read the same in every locale; nothing otherwise (hexadecimal included).
    std::optional<double> parseNumber (const juce::String& text);

    // A number as the help and the messages show it: at most three decimals, no trailing zeros.
    juce::String formatNumber (double value);

    // "--detune" and so on.
    juce::String optionFor (const ParameterInfo& info);

    // When the reader's current argument is a parameter's option, reads its value into values and
    // gives "" or, for a missing, non-numeric or out-of-range value, the message for the user.
    // Gives nothing when the argument is not a parameter's option.
    std::optional<juce::String> readParameterOption (ArgumentReader& reader, ParameterValues& values);

    // One line per parameter: its option, name, range and default.
    juce::String parameterOptionsHelp();
}
