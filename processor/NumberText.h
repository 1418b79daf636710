#pragma once

#include <optional>
#include <string_view>

// Reads the number a restored parameter value starts with, as a float.
//
// The text may begin with one '+'; after it comes what a C++ decimal floating-point literal may
// start with: an optional '-', digits with an optional fraction, an optional exponent. Whatever
// follows the longest such start is ignored. The number is rounded to the nearest double, then
// to a float. It gives nothing when no number starts the text, when the number lies beyond the
// largest finite float, or when it is so small that the nearest double is zero; "nan" and "inf"
// give nothing too. The locale plays no part.
std::optional<float> finiteFloatAtStartOf (std::string_view text);
