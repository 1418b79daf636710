#include "processor/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace
{
    // The digits of 2^-1075, half the smallest subnormal double: a number with its first digit at
    // 10^-324 rounds to a nonzero double only when its digits compare above these.
    constexpr std::string_view halfSmallestSubnormal =
        "24703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618989828234772285886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849936536152500319370457678249219365623669863658480757001585769269903706311928279558551332927834338409351978015531246597263579574622766465272827220056374006485499977096599470454020828166226237857393450736339007967761930577506740176324673600968951340535537458516661134223766678604162159680461914467291840300530057530849048765391711386591646239524912623653881879636239373280423891018672348497668235089863388587925628302755995657524455507255189313690836254779186948667994968324049705821028513185451396213837722826145437693412532098591327667236328125";

    bool isDigit (char c) { return c >= '0' && c <= '9'; }

    // The decimal number at the start of a text, as far as the grammar above reaches.
    struct DecimalStart
    {
        std::string_view text; // the characters that make it up
        bool negative = false;
        std::string digits; // the significant digits, from the first nonzero one, without trailing zeros
        long long exponent = 0; // of the first significant digit: the number is 0.d1d2... x 10^(exponent + 1)
    };

    std::optional<DecimalStart> scan (std::string_view text)
    {
        DecimalStart number;
        size_t at = 0;

        if (at < text.size() && text[at] == '-')
        {
            number.negative = true;
            ++at;
        }

        // Digits, counting where the decimal point sits relative to the first significant one.
        long long pointAfter = 0; // digits before the point, from the first significant one
        bool anyDigit = false, seenPoint = false, significant = false;
        long long zerosAfterPoint = 0;

        for (; at < text.size(); ++at)
        {
            const auto c = text[at];

            if (c == '.' && ! seenPoint)
            {
                seenPoint = true;
                continue;
            }

            if (! isDigit (c))
                break;

            anyDigit = true;

            if (! significant && c == '0')
            {
                if (seenPoint)
                    ++zerosAfterPoint;
                continue;
            }

            significant = true;
            number.digits.push_back (c);
            if (! seenPoint)
                ++pointAfter;
        }

        if (! anyDigit)
            return std::nullopt;

        // An exponent counts only with at least one digit; "1e" and "1e+" end at the "1".
        long long exponent = 0;
        if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
        {
            auto e = at + 1;
            bool negativeExponent = false;
            if (e < text.size() && (text[e] == '+' || text[e] == '-'))
                negativeExponent = text[e++] == '-';

            if (e < text.size() && isDigit (text[e]))
            {
                // Saturated: far beyond any double either way, and no overflow of its own.
                for (; e < text.size() && isDigit (text[e]); ++e)
                    exponent = std::min (exponent * 10 + (text[e] - '0'), 1'000'000'000LL);
                if (negativeExponent)
                    exponent = -exponent;
                at = e;
            }
        }

        number.text = text.substr (0, at);

        while (! number.digits.empty() && number.digits.back() == '0')
            number.digits.pop_back();

        if (! number.digits.empty())
            number.exponent = (seenPoint && pointAfter == 0 ? -zerosAfterPoint - 1 : pointAfter - 1) + exponent;

        return number;
    }

    // Correctly rounded, in the classic locale whatever the global one is.
    std::optional<double> toDouble (std::string_view text)
    {
        std::istringstream stream { std::string (text) };
        stream.imbue (std::locale::classic());

        double value = 0.0;
        stream >> value;

        if (stream.fail() || stream.peek() != std::char_traits<char>::eof())
            return std::nullopt;

        return value;
    }
}

std::optional<float> finiteFloatAtStartOf (std::string_view text)
{
    if (! text.empty() && text.front() == '+')
        text.remove_prefix (1);

    const auto number = scan (text);
    if (! number)
        return std::nullopt;

    const auto zero = number->negative ? -0.0f : 0.0f;

    if (number->digits.empty())
        return zero;

    // Beyond the largest float (3.4e38) from 10^39 on.
    if (number->exponent >= 39)
        return std::nullopt;

    // Below 10^-99 every nonzero double is a float zero (the least float is 1.4e-45): only whether
    // the double is nonzero remains to be told. The doubles converted below are all normal ones.
    if (number->exponent <= -100)
    {
        if (number->exponent <= -325)
            return std::nullopt;
        if (number->exponent == -324 && number->digits.compare (halfSmallestSubnormal) <= 0)
            return std::nullopt;
        return zero;
    }

    const auto value = toDouble (number->text);
    if (! value || ! (std::abs (*value) <= std::numeric_limits<float>::max()))
        return std::nullopt;

    return static_cast<float> (*value);
}
