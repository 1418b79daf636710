/*
 * Checks how finiteFloatAtStartOf turns the beginning of a text into a float, or into nothing when
 * no usable number is there. A table of chosen texts fixes the rules, a second test repeats one
 * reading under a global locale with a decimal comma, and, with libstdc++, random texts are
 * compared with std::from_chars. The tests judge results with sameResult, which compares bits, and
 * the table and random tests word their failures with describe.
 */
#include "processor/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <vector>

#if defined(__GLIBCXX__)
#include <charconv>
#endif

namespace
{
    // Equal as floats bit for bit (so -0 differs from 0), or both nothing.
    bool sameResult (std::optional<float> a, std::optional<float> b)
    {
        if (a.has_value() != b.has_value())
            return false;
        // Both sides agree on having a value by now, so an empty a means both are empty. The bytes
        // are compared because == would take -0 and 0 as equal.
        return ! a || std::memcmp (&*a, &*b, sizeof (float)) == 0;
    }

    std::string describe (std::optional<float> v)
    {
        // std::to_string gives six digits after the point, so a tiny result prints as zero and two
        // different floats can look alike in a message.
        return v ? std::to_string (*v) + (std::signbit (*v) ? " (negative)" : "") : "nothing";
    }
}

TEST (NumberText, ReadsTheNumberAtTheStartOfTheText)
{
    const auto none = std::optional<float> {};
    struct Case
    {
        const char* text;
        std::optional<float> expected;
    };
    // The text is rounded to a double first, then to a float, and only a double that underflows to
    // zero gives nothing. So 2.5e-324 becomes the smallest subnormal double and then 0 as a float,
    // while 2e-324 gives nothing. The two long texts sit at the boundary: the first is exactly
    // half the smallest subnormal and ties to zero, the second is just above it. A written zero
    // stays zero whatever its exponent. The exponent 4294967297 is 2^32 + 1, which would wrap to 1
    // in 32 bits and read as 10.
    const Case cases[] {
        { "0.5", 0.5f },
        { "+0.5", 0.5f },
        { "-0.25", -0.25f },
        { "-0", -0.0f },
        { "+-3", -3.0f },
        { "1.", 1.0f },
        { ".5", 0.5f },
        { "-.5", -0.5f },
        { "00012.5000", 12.5f },
        { "7e-1", 0.7f },
        { "1e", 1.0f },
        { "1e+", 1.0f },
        { "2E2x", 200.0f },
        { "0.5 junk", 0.5f },
        { "0x10", 0.0f },
        { "16.001", 16.001f },
        { "0.1", 0.1f },
        { "3.4028234663852886e38", std::numeric_limits<float>::max() },
        { "0e999999999999", 0.0f },
        { "-0.000e-99999", -0.0f },
        { "1e-50", 0.0f },
        { "-1e-320", -0.0f },
        { "2.5e-324", 0.0f },
        // nothing: no number, not finite, beyond the floats, or a zero double
        { "", none },
        { "+", none },
        { "-", none },
        { ".", none },
        { "++1", none },
        { " 1", none },
        { "e5", none },
        { "nan", none },
        { "inf", none },
        { "-infinity", none },
        { "1e300", none },
        { "3.5e38", none },
        { "1e4294967297", none },
        { "-0.1e30000100166893005", none },
        { "1e-400", none },
        { "2e-324", none },
        { "2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618989828234772285886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849936536152500319370457678249219365623669863658480757001585769269903706311928279558551332927834338409351978015531246597263579574622766465272827220056374006485499977096599470454020828166226237857393450736339007967761930577506740176324673600968951340535537458516661134223766678604162159680461914467291840300530057530849048765391711386591646239524912623653881879636239373280423891018672348497668235089863388587925628302755995657524455507255189313690836254779186948667994968324049705821028513185451396213837722826145437693412532098591327667236328125e-324", none },
        { "2.47032822920623272088284396434110686182529901307162382212792841250337753635104375932649918180817996189898282347722858865463328355177969898199387398005390939063150356595155702263922908583924491051844359318028499365361525003193704576782492193656236698636584807570015857692699037063119282795585513329278343384093519780155312465972635795746227664652728272200563740064854999770965994704540208281662262378573934507363390079677619305775067401763246736009689513405355374585166611342237666786041621596804619144672918403005300575308490487653917113865916462395249126236538818796362393732804238910186723484976682350898633885879256283027559956575244555072551893136908362547791869486679949683240497058210285131854513962138377228261454376934125320985913276672363281251e-324", 0.0f },
    };

    // The text is cut to 40 characters because two cases run to hundreds of digits. Those two
    // share their first 40, so the expected result tells them apart.
    for (const auto& c : cases)
        EXPECT_TRUE (sameResult (finiteFloatAtStartOf (c.text), c.expected))
            << "\"" << std::string (c.text).substr (0, 40) << "\": " << describe (finiteFloatAtStartOf (c.text))
            << ", expected " << describe (c.expected);
}

TEST (NumberText, IgnoresTheGlobalLocale)
{
    struct CommaPoint : std::numpunct<char>
    {
        // A reader that followed this locale would stop at the point in "0.75" and give 0.
        char do_decimal_point() const override { return ','; }
    };

    // The new locale owns the facet and deletes it with its last reference, so there is no delete
    // here.
    const auto saved = std::locale::global (std::locale (std::locale::classic(), new CommaPoint));
    const auto read = finiteFloatAtStartOf ("0.75");
    // Restored before the check, so that the failure message and later tests run in the earlier
    // locale.
    std::locale::global (saved);

    EXPECT_TRUE (sameResult (read, 0.75f));
}

#if defined(__GLIBCXX__)
// Where the standard library has std::from_chars for doubles, the reader gives exactly what it
// gives (after the one '+' the reader allows), over a few hundred thousand texts made of the
// pieces numbers are made of.
TEST (NumberText, AgreesWithFromCharsWhereTheLibraryHasIt)
{
    // std::from_chars takes a leading minus but no plus, so one plus is removed first. "++1" still
    // begins with a plus after that and gives nothing.
    auto reference = [] (std::string_view text) -> std::optional<float> {
        if (! text.empty() && text.front() == '+')
            text.remove_prefix (1);
        double number = 0.0;
        // An error covers texts without a number and values out of a double's range at either end.
        // The negated <= also turns away infinity and NaN, since a comparison with NaN is false.
        if (std::from_chars (text.data(), text.data() + text.size(), number).ec != std::errc() || ! (std::abs (number) <= std::numeric_limits<float>::max()))
            return std::nullopt;
        return static_cast<float> (number);
    };

    // The larger numbers put exponents on both sides of the float and double limits: "1", "e",
    // "39" joined is beyond the floats, and "1", "e-", "325" is below the doubles.
    const std::vector<std::string> pieces { "0", "1", "5", "9", "00", "123456789", "99999999999999999999",
                                            ".", "e", "E", "-", "+", "e-", "e+", "38", "39", "45", "46",
                                            "308", "309", "323", "324", "325", "x", " ", "inf", "nan" };
    // The fixed seed gives the same texts on each run with the same library, so a mismatch can be
    // reproduced.
    std::mt19937 random (20261217);
    std::uniform_int_distribution<size_t> piece (0, pieces.size() - 1), length (1, 8);

    int mismatches = 0;
    // Ten mismatches end the loop, which keeps a broken reader from flooding the output.
    for (int i = 0; i < 300000 && mismatches < 10; ++i)
    {
        std::string text;
        for (auto n = length (random); n > 0; --n)
            text += pieces[piece (random)];

        const auto ours = finiteFloatAtStartOf (text), theirs = reference (text);
        if (! sameResult (ours, theirs))
        {
            ++mismatches;
            ADD_FAILURE() << "\"" << text << "\": " << describe (ours) << ", from_chars " << describe (theirs);
        }
    }
}
#endif
