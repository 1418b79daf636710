/*
 * Gives lists of words to parseCommandLine and checks what comes back: filled-in options for a
 * valid command line, or no options and an error text for a wrong one. The parser is called
 * directly, so the paths are just words here.
 */
#include "tools/render/CommandLine.h"

#include <gtest/gtest.h>

namespace
{
    ParsedCommandLine parse (std::initializer_list<const char*> words)
    {
        juce::StringArray arguments;
        for (const auto* w : words)
            arguments.add (w);
        return parseCommandLine (arguments);
    }
}

TEST (RenderCommandLine, TakesTheSixParametersInTheirOwnUnits)
{
    // Mixes both spellings, "--name value" and "--name=value". The value -0.3 begins with a dash
    // and must still be read as a number, not as an option.
    const auto parsed = parse ({ "in.wav", "--detune", "-0.3", "--bit-depth", "8", "--frequency=6", "--mod-depth", "0.7",
                                 "--saturation", "12", "--dry-wet", "0.8", "-o", "out.wav", "--block", "128", "--bits", "24" });
    // Has to stop the test on failure, as the next line dereferences the optional.
    ASSERT_TRUE (parsed.options.has_value()) << parsed.error;
    const auto& o = *parsed.options;
    EXPECT_EQ (o.inputPath, "in.wav");
    EXPECT_EQ (o.outputPath, "out.wav");
    EXPECT_EQ (o.blockSize, 128);
    EXPECT_EQ (o.bitsPerSample, 24);
    // In the order of the parameters array, which is not tied to the order of the words. The
    // comparison is exact, so each value must be the float nearest to the decimal text.
    const float expected[] { -0.3f, 8.0f, 6.0f, 0.7f, 12.0f, 0.8f };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (o.parameters[i], expected[i]) << i;
}

TEST (RenderCommandLine, DefaultsLeaveTheParametersUnset)
{
    const auto parsed = parse ({ "--demo" });
    ASSERT_TRUE (parsed.options.has_value());
    EXPECT_TRUE (parsed.options->demo);
    EXPECT_EQ (parsed.options->blockSize, 512);
    EXPECT_EQ (parsed.options->bitsPerSample, 32);
    // An option that was not given stays empty instead of holding a default value.
    for (const auto& p : parsed.options->parameters)
        EXPECT_FALSE (p.has_value());
}

TEST (RenderCommandLine, WrongCommandLinesSayWhatIsWrong)
{
    struct Case
    {
        std::vector<const char*> words;
        // Only a fragment of the message, so the rest of its wording can change.
        const char* mentions;
    };
    // Some of these would pass a looser number parser: 0x10 is 16 and 0x1p3 is 8 in hexadecimal,
    // both permitted values, so they show that only decimal text is taken. 1e400 is beyond the
    // range of a double, and nan compares false with both limits of a range.
    const Case cases[] {
        { { "in.wav", "--detune", "5" }, "from -1 to 1" },
        { { "in.wav", "--bit-depth", "2" }, "from 4 to 16" },
        { { "in.wav", "--saturation", "loud" }, "needs a number from 1 to 50" },
        { { "in.wav", "--dry-wet" }, "needs a value" },
        { { "in.wav", "--frequency", "nan" }, "needs a number from 1 to 30" },
        { { "in.wav", "--wobble", "1" }, "unknown option --wobble" },
        { { "in.wav", "--block", "0" }, "--block must be" },
        { { "in.wav", "--bits", "20" }, "--bits must be 16, 24 or 32" },
        { {}, "no input file" },
        { { "a.wav", "b.wav" }, "more than one input" },
        { { "a.wav", "--demo" }, "not both" },
        { { "a.wav", "-o" }, "needs a file name" },
        { { "in.wav", "--bits", "0x10" }, "--bits must be 16, 24 or 32" },
        { { "in.wav", "--bit-depth", "0x1p3" }, "needs a number from 4 to 16" },
        { { "in.wav", "--block", "1e400" }, "--block must be" },
        { { "--demo=no" }, "--demo takes no value" },
        { { "in.wav", "--help=0" }, "--help takes no value" },
        { { "-" }, "reading standard input needs -o" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray arguments;
        for (const auto* w : c.words)
            arguments.add (w);
        const auto parsed = parseCommandLine (arguments);
        EXPECT_FALSE (parsed.options.has_value()) << arguments.joinIntoString (" ");
        EXPECT_TRUE (parsed.error.contains (c.mentions)) << parsed.error;
    }
}

TEST (RenderCommandLine, HelpListsEveryOption)
{
    // An option added to the parser has to be added to this list by hand to be checked here.
    const auto text = usageText();
    for (const auto* option : { "--demo", "--block", "--bits", "--out", "--help", "--detune", "--bit-depth", "--frequency",
                                "--mod-depth", "--saturation", "--dry-wet" })
        EXPECT_TRUE (text.contains (option)) << option;
}
