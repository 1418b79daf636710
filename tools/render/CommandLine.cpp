#include "tools/render/CommandLine.h"

#include "processor/Parameters.h"

const std::array<const char*, 6> parameterOptionNames {
    "--detune", "--bit-depth", "--frequency", "--mod-depth", "--saturation", "--dry-wet"
};

namespace
{
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty())
            return std::nullopt;

        const auto* start = trimmed.toRawUTF8();
        char* end = nullptr;
        const auto value = std::strtod (start, &end);
        if (end == start || *end != '\0' || ! std::isfinite (value))
            return std::nullopt;
        return value;
    }

    juce::String formatNumber (double value)
    {
        return juce::String (value, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    }

    juce::String describeRange (const ParameterInfo& info)
    {
        return formatNumber (info.minimum) + " to " + formatNumber (info.maximum);
    }
}

juce::String usageText()
{
    juce::String text;
    text << "Usage: zintra-render [options] INPUT [-o OUTPUT.wav]\n"
         << "       zintra-render --demo [options] [-o OUTPUT.wav]\n"
         << "\n"
         << "Runs the Zintra effect offline over an audio file (WAV, AIFF or FLAC; mono or stereo)\n"
         << "at the file's own sample rate, and writes the result as a WAV file.\n"
         << "\n"
         << "Options:\n"
         << "  -o, --out FILE     where to write the result (default: INPUT-zintra.wav, or zintra-demo.wav)\n"
         << "  --demo             render the built-in demo (chords and a drum loop) instead of a file\n"
         << "  --block N          block size in frames, 1 to 65536 (default 512)\n"
         << "  --bits N           output sample format: 16, 24 (integer) or 32 (float, the default)\n"
         << "  -h, --help         show this text\n"
         << "\n"
         << "Effect parameters, in their own units (defaults as the plug-in starts):\n";
    for (size_t i = 0; i < parameterInfos.size(); ++i)
    {
        const auto& info = parameterInfos[i];
        text << "  " << juce::String (parameterOptionNames[i]).paddedRight (' ', 13) << " "
             << juce::String (info.name).paddedRight (' ', 11) << describeRange (info)
             << " (default " << formatNumber (info.defaultValue) << ")\n";
    }
    return text;
}

ParsedCommandLine parseCommandLine (const juce::StringArray& arguments)
{
    RenderOptions options;
    const auto fail = [] (const juce::String& message) { return ParsedCommandLine { std::nullopt, message }; };

    for (int i = 0; i < arguments.size(); ++i)
    {
        auto argument = arguments[i];
        juce::String attachedValue;
        bool hasAttachedValue = false;
        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            attachedValue = argument.fromFirstOccurrenceOf ("=", false, false);
            argument = argument.upToFirstOccurrenceOf ("=", false, false);
            hasAttachedValue = true;
        }

        // The value of an option: attached with '=' or the next argument.
        std::optional<juce::String> value;
        const auto takeValue = [&]() -> bool {
            if (hasAttachedValue)
                value = attachedValue;
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            return value.has_value();
        };

        if (argument == "-h" || argument == "--help")
        {
            options.showHelp = true;
        }
        else if (argument == "--demo")
        {
            options.demo = true;
        }
        else if (argument == "-o" || argument == "--out" || argument == "--output")
        {
            if (! takeValue() || value->isEmpty())
                return fail (argument + " needs a file name");
            options.outputPath = *value;
        }
        else if (argument == "--block")
        {
            if (! takeValue())
                return fail ("--block needs a number of frames");
            const auto number = parseNumber (*value);
            if (! number || *number != std::floor (*number) || *number < 1 || *number > 65536)
                return fail ("--block must be a whole number from 1 to 65536 (got \"" + *value + "\")");
            options.blockSize = (int) *number;
        }
        else if (argument == "--bits")
        {
            if (! takeValue())
                return fail ("--bits needs 16, 24 or 32");
            const auto number = parseNumber (*value);
            if (! number || (*number != 16 && *number != 24 && *number != 32))
                return fail ("--bits must be 16, 24 or 32 (got \"" + *value + "\")");
            options.bitsPerSample = (int) *number;
        }
        else if (const auto* found = std::find (parameterOptionNames.begin(), parameterOptionNames.end(), argument.toStdString());
                 found != parameterOptionNames.end())
        {
            const auto index = (size_t) std::distance (parameterOptionNames.begin(), found);
            const auto& info = parameterInfos[index];
            if (! takeValue())
                return fail (argument + " needs a value from " + describeRange (info));
            const auto number = parseNumber (*value);
            if (! number)
                return fail (argument + " needs a number from " + describeRange (info) + " (got \"" + *value + "\")");
            if (*number < info.minimum || *number > info.maximum)
                return fail (argument + " must be from " + describeRange (info) + " (got " + value->trim() + ")");
            options.parameters[index] = (float) *number;
        }
        else if (argument.startsWith ("-") && argument != "-")
        {
            return fail ("unknown option " + argument + " (see --help)");
        }
        else
        {
            if (options.inputPath.isNotEmpty())
                return fail ("more than one input file given: " + options.inputPath + " and " + argument);
            options.inputPath = argument;
        }
    }

    if (options.showHelp)
        return { options, {} };
    if (options.demo && options.inputPath.isNotEmpty())
        return fail ("give either an input file or --demo, not both");
    if (! options.demo && options.inputPath.isEmpty())
        return fail ("no input file given (or use --demo); see --help");
    return { options, {} };
}
