// Blobs that the state fuzzer and the sanitizers found faults with, kept as plain tests.

#include "support/ProcessorHelpers.h"
#include "support/StateFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

using namespace testing_support;

namespace
{
    struct Values
    {
        float detune;
        float dryWet;
    };

    Values valuesOf (AudioPluginAudioProcessor& p)
    {
        return { parameterValue (p, "detuneKnob"), parameterValue (p, "dryWetKnob") };
    }

    // The values before and after restoring the text into a processor whose values are not the defaults.
    std::pair<Values, Values> restore (const std::string& xml)
    {
        AudioPluginAudioProcessor target;
        setParameter (target, "detuneKnob", -0.5f);
        setParameter (target, "dryWetKnob", 0.25f);
        const auto before = valuesOf (target);
        const auto blob = stateFrame (xml);
        target.setStateInformation (blob.getData(), (int) blob.getSize());
        return { before, valuesOf (target) };
    }

    // Restores on its own thread and aborts the program if that never finishes: a parser stuck in
    // a loop cannot be stopped, and aborting fails the suite rather than hanging it.
    std::pair<Values, Values> restoreOrAbort (const std::string& xml)
    {
        struct RestoreThread : juce::Thread
        {
            explicit RestoreThread (const std::string& x) : juce::Thread ("restore"), xml (x) {}
            void run() override { result = restore (xml); }

            const std::string& xml;
            std::pair<Values, Values> result;
        };

        RestoreThread thread (xml);
        thread.startThread();
        if (! thread.waitForThreadToExit (20000))
            std::abort();
        return thread.result;
    }

    struct Refused
    {
        const char* name;
        std::string xml;
    };

    using Restorer = std::pair<Values, Values> (*) (const std::string&);

    // Restores each text and expects it to change nothing.
    void expectEachRefused (const std::vector<Refused>& cases, Restorer restoreText = restore)
    {
        for (const auto& c : cases)
        {
            const auto [before, after] = restoreText (c.xml);
            EXPECT_EQ (after.dryWet, before.dryWet) << c.name;
            EXPECT_EQ (after.detune, before.detune) << c.name;
        }
    }

    const std::string opening = "<Parameters><PARAM id=\"dryWetKnob\" value=\"0.9\"/>";
    const std::string closing = "</Parameters>";
    const std::string zero (1, '\0');
}

// Text that breaks off inside a multi-byte UTF-8 sequence: a lead byte without the continuation
// bytes it announces. The framework's string and XML code step over the announced bytes without
// looking, and so over the text's terminating zero: at the end of the blob that read past the
// buffer (AddressSanitizer: heap-buffer-overflow in the markup scan and in the XML parser); before
// an embedded zero it read markup that lies beyond the text. Such text is not UTF-8, so the whole
// state is refused and every parameter keeps its value.
TEST (StateRegression, TextThatBreaksOffInsideAUtf8SequenceIsRefused)
{
    expectEachRefused ({
        { "lead byte at the end", opening + closing + "\xf0" },
        { "lead byte at the end of an attribute", opening + closing + "<x a=\"\xe2\x82" },
        { "lead byte at the end of a comment", opening + closing + "<!--\xc3" },
        { "lead byte at the end of text", opening + "\xf0" },
        // The parser used to step over the zero and read this parameter from behind it.
        { "lead byte before a zero", opening + "\xc3" + zero + "<PARAM id=\"detuneKnob\" value=\"0.5\"/>" + closing },
        { "lead byte, then no continuation", opening + "\xe2\x41\x41" + closing },
        { "continuation byte alone", opening + "\x80" + closing },
        { "byte that never starts a sequence", opening + "\xff" + closing },
    });
}

TEST (StateRegression, WellFormedUtf8AndTextEndingAtAZeroAreStillRead)
{
    // Two-, three- and four-byte sequences in an attribute the processor does not know.
    EXPECT_FLOAT_EQ (restore ("<Parameters><PARAM id=\"dryWetKnob\" value=\"0.9\" note=\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\"/></Parameters>").second.dryWet, 0.9f);

    // The text ends at its first zero, as the framework's reader takes it; what follows is ignored.
    const auto [before, after] = restore (opening + closing + zero + "\xf0<PARAM id=\"detuneKnob\" value=\"0.5\"/>");
    EXPECT_FLOAT_EQ (after.dryWet, 0.9f);
    EXPECT_EQ (after.detune, before.detune);
}

// A processing instruction after the root element has opened, followed by text: the framework's
// parser skips the instruction while looking for the next tag, finds text, steps back to take the
// text from before the instruction, meets the instruction's '<' and starts again, for ever (libFuzzer:
// timeout). Only the prolog may hold processing instructions; elsewhere they refuse the state.
TEST (StateRegression, ProcessingInstructionInsideTheRootIsRefusedWithoutHanging)
{
    expectEachRefused ({
                           { "as the fuzzer found it", opening + "<PARAM id=\"detuneKnob\" value=\"0.5\"/<?xml version=\"1.0\"?>>" },
                           { "in the root's content", opening + "<?pi?>text" + closing },
                           { "in a parameter's content", "<Parameters><PARAM id=\"dryWetKnob\" value=\"0.9\"><?pi?>x</PARAM></Parameters>" },
                       },
                       restoreOrAbort);
}

// A parameter element with its value attribute twice: the framework's tree kept both, played the
// first and saved the last, so a host that saved the project got back another value than the one it
// had heard (the fuzzer's round-trip check). What the processor saves must bring back what it plays.
TEST (StateRegression, RepeatedValueAttributeSavesTheValueThatPlays)
{
    const char* const cases[] {
        "<Parameters><PARAM id=\"dryWetKnob\" value=\"0.9\" value=\"0.3\"/></Parameters>",
        "<Parameters><PARAM id=\"dryWetKnob\" value=\"0.DepthKnob\" value=\"0.5\"/></Parameters>",
    };

    for (const auto* xml : cases)
    {
        AudioPluginAudioProcessor target;
        const auto blob = stateFrame (xml);
        target.setStateInformation (blob.getData(), (int) blob.getSize());

        juce::MemoryBlock saved;
        target.getStateInformation (saved);
        AudioPluginAudioProcessor reloaded;
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (parameterValue (reloaded, "dryWetKnob"), parameterValue (target, "dryWetKnob")) << xml;
    }
}

// A character reference cut short ("&#x" with no digits or no ';'): the framework's parser stops at
// the first character that is not a digit and steps over it unseen. When that character is the
// text's terminating zero, it reads on past the end (AddressSanitizer: heap-buffer-overflow), and
// before an embedded zero it parsed the markup behind it. Such text is not XML and is refused.
TEST (StateRegression, CharacterReferenceCutShortIsRefused)
{
    expectEachRefused ({
        { "in text, at the end", opening + "&#x" },
        { "in text, digits but no ';'", opening + "&#x4" },
        { "in an attribute, at the end", "<Parameters><PARAM id=\"dryWetKnob\" value=\"0.9\" note=\"&#x" },
        { "decimal, no digits", opening + "&#;" + closing },
        { "before a zero with markup behind", opening + "&#x" + zero + "<PARAM id=\"detuneKnob\" value=\"0.5\"/>" + closing },
    });

    // Complete references are still read.
    const auto [before, after] = restore ("<Parameters><PARAM id=\"dryWetKnob\" value=\"0.9\" note=\"&#x41;&#65;&amp;\"/></Parameters>");
    EXPECT_FLOAT_EQ (after.dryWet, 0.9f);
}

// A value with an exponent of ten or more digits: the framework's number reader gathers the
// exponent in an int and overflows it (UndefinedBehaviorSanitizer: signed integer overflow), in
// practice wrapping round to a small exponent, so "1e4294967297" read as 10. Such a value is out of
// any float's range and counts as missing, as "1e300" does: the parameter takes its default.
TEST (StateRegression, ValueWithAnOverlongExponentTakesTheDefault)
{
    const char* const values[] { "1e4294967297", "-0.1e30000100166893005", "1e99999999999999999999" };

    for (const auto* value : values)
    {
        const auto [before, after] = restore ("<Parameters><PARAM id=\"dryWetKnob\" value=\"" + std::string (value) + "\"/></Parameters>");
        EXPECT_FLOAT_EQ (after.dryWet, 0.5f) << value;
    }
}

// An '&' that is not one of the five predefined entities or a character reference: the framework takes
// the name up to the next ';' as an external entity and parses its "expansion" again as markup, and
// that pass ran past the end of its text (AddressSanitizer: heap-buffer-overflow in the XML parser,
// found by fuzzing). Also refused: references naming no code point (0, beyond 0x10FFFF).
TEST (StateRegression, UnknownEntitiesAndOutOfRangeReferencesAreRefused)
{
    const std::string found ("<\x3f"
                             "xml veing=\x22"
                             "UTF-5\x22"
                             "\x3f"
                             "> <Parameters><PARAM0;&a0;&<ERS><PARAM id=>dry&#x10FFFF;saturationKnobRAM id=>dryqKnob0.5\x22"
                             "urationKnob\x22"
                             " value=\x22"
                             "1.0\x22"
                             "/></Parametramet",
                             150);
    expectEachRefused ({
        { "found by fuzzing", found },
        { "unknown entity in text", opening + "&a0;" + closing },
        { "entity that is markup", opening + "&<PARAM id=\"detuneKnob\" value=\"0.5\"/>;" + closing },
        { "reference to code 0", opening + "&#0;" + closing },
        { "beyond Unicode", opening + "&#x110000;" + closing },
    });

    const auto [before, after] = restore ("<Parameters><PARAM id=\"dryWetKnob\" value=\"0.9\" note=\"&#x10FFFF;&quot;&apos;&lt;\"/></Parameters>");
    EXPECT_FLOAT_EQ (after.dryWet, 0.9f);
}
