/*
 * Turns raw command-line arguments into checked parameter values, and prints the same parameter
 * table as help text. A caller loops on next(), then offers each argument to readParameterOption,
 * which pulls the value from the reader, parses it and stores it at the parameter's index. The
 * reader's position is the shared state: taking a separate value moves it forward, so the
 * following next() skips that value.
 */
#include "tools/shared/CommandLineOptions.h"

#include <fast_float/fast_float.h>

#include <cmath>
#include <string_view>

namespace tools
{
    ArgumentReader::ArgumentReader (juce::StringArray argumentsToRead) : arguments (std::move (argumentsToRead)) {}

    bool ArgumentReader::next()
    {
        // The index starts at -1, so next() must run before the first current() or value().
        if (++index >= arguments.size())
            return false;

        name = arguments[index];
        attachedValue.reset();
        if (name.startsWith ("--") && name.containsChar ('='))
        {
            // Splits at the first '=' only: "--out=a=b.png" gives "--out" and "a=b.png".
            attachedValue = name.fromFirstOccurrenceOf ("=", false, false);
            name = name.upToFirstOccurrenceOf ("=", false, false);
        }
        return true;
    }

    std::optional<juce::String> ArgumentReader::value()
    {
        if (attachedValue)
            return attachedValue;
        // Consumes the argument whatever it looks like, so "-5" works as a value; a second call
        // would take another one.
        if (index + 1 < arguments.size())
            return arguments[++index];
        return std::nullopt;
    }

    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty())
            return std::nullopt;

        // Decimal only, in any locale: fast_float reads what std::from_chars reads (no hexadecimal,
        // no leading '+', which is taken off here), and the number must fill the text.
        std::string_view digits (trimmed.toRawUTF8());
        if (digits.front() == '+')
            digits.remove_prefix (1);
        double value = 0.0;
        const auto read = fast_float::from_chars (digits.data(), digits.data() + digits.size(), value);
        // "12abc" stops before the end and fails here; "inf" and "nan" parse, so only the finite
        // check rejects them.
        if (read.ec != std::errc() || read.ptr != digits.data() + digits.size() || ! std::isfinite (value))
            return std::nullopt;
        return value;
    }

    juce::String formatNumber (double value)
    {
        // Zeros go before the point: 0.500 becomes "0.5", and 100.000 becomes "100." and then
        // "100", its integer zeros shielded by the point.
        return juce::String (value, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    }

    juce::String optionFor (const ParameterInfo& info)
    {
        return "--" + juce::String (info.option);
    }

    namespace
    {
        juce::String describeRange (const ParameterInfo& info)
        {
            return formatNumber (info.minimum) + " to " + formatNumber (info.maximum);
        }
    }

    std::optional<juce::String> readParameterOption (ArgumentReader& reader, ParameterValues& values)
    {
        const auto& option = reader.current();
        for (size_t i = 0; i < parameterCount; ++i)
        {
            const auto& info = parameterInfos[i];
            if (option != optionFor (info))
                continue;

            const auto value = reader.value();
            if (! value)
                return option + " needs a value from " + describeRange (info);
            const auto number = parseNumber (*value);
            if (! number)
                return option + " needs a number from " + describeRange (info) + " (got \"" + *value + "\")";
            // Checked as a double, before narrowing to float.
            if (*number < info.minimum || *number > info.maximum)
                return option + " must be from " + describeRange (info) + " (got " + value->trim() + ")";
            // A repeated option overwrites the earlier value.
            values[i] = (float) *number;
            return juce::String();
        }
        return std::nullopt;
    }

    juce::String parameterOptionsHelp()
    {
        juce::String text;
        for (const auto& info : parameterInfos)
            text << "  " << optionFor (info).paddedRight (' ', 13) << " " << juce::String (info.name).paddedRight (' ', 11)
                 << describeRange (info) << " (default " << formatNumber (info.defaultValue) << ")\n";
        return text;
    }
}
