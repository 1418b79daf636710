#include "processor/NumberText.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Whether the digits before the exponent include a nonzero one: a number read as 0 that has one
    // is a nonzero value whose nearest double is 0.
    bool hasNonzeroDigit (const char* first, const char* last)
    {
        const auto exponent = std::find_if (first, last, [] (char c) { return c == 'e' || c == 'E'; });
        return std::any_of (first, exponent, [] (char c) { return c >= '1' && c <= '9'; });
    }
}

std::optional<float> finiteFloatAtStartOf (std::string_view text)
{
    // fast_float reads what std::from_chars reads, in any locale, rounding to the nearest double;
    // it takes no '+', so the one allowed is removed here.
    if (! text.empty() && text.front() == '+')
        text.remove_prefix (1);

    const auto* const last = text.data() + text.size();
    double value = 0.0;
    const auto read = fast_float::from_chars (text.data(), last, value);

    // Nothing read; "nan", "inf" and numbers beyond the floats; a nonzero number that the double
    // rounds to 0.
    if (read.ec != std::errc() || ! (std::abs (value) <= std::numeric_limits<float>::max()))
        return std::nullopt;
    if (value == 0.0 && hasNonzeroDigit (text.data(), read.ptr))
        return std::nullopt;

    return static_cast<float> (value);
}
