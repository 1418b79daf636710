/*
 * Turns the program's arguments into RenderOptions or a single error message, and builds the help
 * text. One loop takes the arguments from left to right: fixed options are tried first, then
 * effect parameters, and what remains is the input path. Checks that depend on several options
 * together wait until the loop is done. The first error ends parsing.
 */
#include "tools/render/CommandLine.h"

#include "tools/shared/CommandLineOptions.h"

#include <cmath>

// The defaults and limits in this text are typed by hand, so they must be changed together with
// RenderOptions and the checks in parseCommandLine. The effect parameters' lines come from
// parameterOptionsHelp.
juce::String usageText()
{
    juce::String text;
    text << "Usage: zintra-render [options] INPUT [-o OUTPUT.wav]\n"
         << "       zintra-render [options] - -o OUTPUT.wav   (reads standard input)\n"
         << "       zintra-render --demo [options] [-o OUTPUT.wav]\n"
         << "\n"
         << "Runs the Zintra effect offline over an audio file (WAV, AIFF or FLAC; mono or stereo)\n"
         << "at the file's own sample rate, and writes the result as a WAV file.\n"
         << "\n"
         << "Options:\n"
         << "  -o, --out FILE     where to write the result (default: INPUT-zintra.wav, or zintra-demo.wav);\n"
         << "                     - is standard output; a folder gets the default name inside it\n"
         << "  --demo             render the built-in demo (chords and a drum loop) instead of a file\n"
         << "  --block N          the host's buffer size in frames, 1 to 65536 (default 512); the\n"
         << "                     detune glide moves once per block, so this changes the result\n"
         << "  --bits N           output sample format: 16, 24 (integer) or 32 (float, the default)\n"
         << "  -h, --help         show this text\n"
         << "\n"
         << "Effect parameters, in their own units (defaults as the plug-in starts):\n"
         << tools::parameterOptionsHelp();
    return text;
}

ParsedCommandLine parseCommandLine (const juce::StringArray& arguments)
{
    RenderOptions options;
    // Empty options are what tell the caller that parsing failed.
    const auto fail = [] (const juce::String& message) { return ParsedCommandLine { std::nullopt, message }; };

    tools::ArgumentReader reader (arguments);
    while (reader.next())
    {
        const auto& argument = reader.current();

        if (argument == "-h" || argument == "--help" || argument == "--demo")
        {
            if (reader.hasAttachedValue())
                return fail (argument + " takes no value");
            (argument == "--demo" ? options.demo : options.showHelp) = true;
        }
        else if (argument == "-o" || argument == "--out" || argument == "--output")
        {
            const auto value = reader.value();
            // An empty name is refused because an empty outputPath already means that none was
            // given.
            if (! value || value->isEmpty())
                return fail (argument + " needs a file name");
            options.outputPath = *value;
        }
        else if (argument == "--block")
        {
            const auto value = reader.value();
            if (! value)
                return fail ("--block needs a number of frames");
            const auto number = tools::parseNumber (*value);
            // All tests come before the cast to int, so the cast loses nothing: 512.5 fails the
            // floor test, 0 and 65537 fail the range.
            if (! number || *number != std::floor (*number) || *number < 1 || *number > 65536)
                return fail ("--block must be a whole number from 1 to 65536 (got \"" + *value + "\")");
            options.blockSize = (int) *number;
        }
        else if (argument == "--bits")
        {
            const auto value = reader.value();
            if (! value)
                return fail ("--bits needs 16, 24 or 32");
            const auto number = tools::parseNumber (*value);
            if (! number || (*number != 16 && *number != 24 && *number != 32))
                return fail ("--bits must be 16, 24 or 32 (got \"" + *value + "\")");
            options.bitsPerSample = (int) *number;
        }
        else if (const auto error = tools::readParameterOption (reader, options.parameters))
        {
            // A result with empty text means the parameter was accepted; no result at all means
            // the argument is not a parameter, and the next branches look at it. This has to come
            // before the test for a leading dash, or parameters would be called unknown options.
            if (error->isNotEmpty())
                return fail (*error);
        }
        else if (argument.startsWith ("-") && argument != "-")
        {
            return fail ("unknown option " + argument + " (see --help)");
        }
        else
        {
            // A lone "-" arrives here too and is kept as the input path. An empty argument leaves
            // inputPath empty, so it counts as no input below.
            if (options.inputPath.isNotEmpty())
                return fail ("more than one input file given: " + options.inputPath + " and " + argument);
            options.inputPath = argument;
        }
    }

    // Help skips the checks below, so --help works without an input. An error found in the loop
    // still wins over it.
    if (options.showHelp)
        return { options, {} };
    if (options.demo && options.inputPath.isNotEmpty())
        return fail ("give either an input file or --demo, not both");
    if (! options.demo && options.inputPath.isEmpty())
        return fail ("no input file given (or use --demo); see --help");
    // Standard input has no file name from which a default output name could be made.
    if (options.inputPath == "-" && options.outputPath.isEmpty())
        return fail ("reading standard input needs -o OUTPUT.wav (or -o - for standard output)");
    return { options, {} };
}
