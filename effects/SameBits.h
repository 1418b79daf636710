#pragma once

#include <cstring>

// Whether two floats hold the same bits: unlike ==, it tells -0 from +0 and finds a NaN equal to
// itself, so "the same" means "gives the same results". The units use it to skip work whose result
// would not change and to find two units in step.
inline bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
