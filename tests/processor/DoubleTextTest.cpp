// The text of a number, as a parameter gives it to the host and to its slider's text box, must be
// exactly what JUCE's classic-locale stream writes, whichever way the library now writes it.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>

namespace
{
    // What String (double, decimals, scientific) has always written: a stream on a 48-character
    // buffer in the classic locale, fixed or scientific with that precision when decimals > 0,
    // and otherwise the stream's defaults.
    std::string streamText (double value, int decimals, bool scientific)
    {
        std::ostringstream stream;
        stream.imbue (std::locale::classic());
        if (decimals > 0)
        {
            stream.setf (scientific ? std::ios_base::scientific : std::ios_base::fixed);
            stream.precision (decimals);
        }
        stream << value;
        return stream.str().substr (0, 48);
    }

    double fromBits (std::uint64_t bits)
    {
        double value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }
}

TEST (DoubleText, IsWhatTheClassicLocaleStreamWrites)
{
    const double edges[] { 0.0, -0.0, 1.0, -1.0, 0.5, 0.05, 0.25, 2.5, 1e-7, 9.9999995, 0.1, 1.0 / 3.0,
                           -0.3, 24.0, 1e15, 123456789.0, 1e21, 1e300, -1e300, 1e-300,
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                           std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN() };

    std::mt19937_64 random (20261218);
    std::uniform_real_distribution<double> parameterLike (-60.0, 60.0);

    int mismatches = 0;
    const auto check = [&] (double value, int decimals, bool scientific) {
        const auto ours = juce::String (value, decimals, scientific).toStdString();
        const auto theirs = streamText (value, decimals, scientific);
        if (ours != theirs && ++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << value << " with " << decimals << (scientific ? " scientific" : "")
                          << " decimals: \"" << ours << "\", the stream \"" << theirs << "\"";
    };

    for (int decimals = -1; decimals <= 20; ++decimals)
        for (const bool scientific : { false, true })
        {
            for (const auto value : edges)
                check (value, decimals, scientific);

            // Any double at all (every exponent, subnormals, NaN payloads), and the kind of value a
            // parameter holds.
            for (int i = 0; i < 20000; ++i)
            {
                check (fromBits (random()), decimals, scientific);
                check (parameterLike (random), decimals, scientific);
            }
        }

    EXPECT_EQ (mismatches, 0);
}

TEST (DoubleText, IgnoresTheGlobalLocale)
{
    struct CommaPoint : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        std::string do_grouping() const override { return "\3"; }
        char do_thousands_sep() const override { return '.'; }
    };

    const auto saved = std::locale::global (std::locale (std::locale::classic(), new CommaPoint));
    const auto fixed = juce::String (12345.678, 2).toStdString();
    const auto general = juce::String (0.5).toStdString();
    std::locale::global (saved);

    EXPECT_EQ (fixed, "12345.68");
    EXPECT_EQ (general, "0.5");
}
