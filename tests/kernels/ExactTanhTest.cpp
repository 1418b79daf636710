// ExactTanh must give the bits of its reference, the classic tanhf written out plainly, for every input
// on every path; tests/kernels/ExactTanhEveryInput checks all 2^32 inputs, these tests a spread of a
// few million and the edges of tanhf's cases. Where the C library's tanhf is that same classic one
// (glibc on x86-64) the reference is checked against it too; elsewhere the library's may differ.
#include "support/FloatBits.h"
#include "kernels/ExactTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using testing_support::bitsOf;
using testing_support::floatFrom;
#if ZINTRA_CAN_FLUSH_DENORMALS
using testing_support::DenormalsFlushed;
#endif

namespace
{
    // Magnitudes where tanhf or the expm1f it calls changes case, with a few neighbours either side.
    const std::uint32_t edgeMagnitudes[] {
        0x00000000, 0x00000001, 0x007fffff, 0x00800000, // zero, denormals, smallest normal
        0x24000000, // 2^-55: below, x (1 + x); from here, expm1
        0x32800000, // 2|x| = 2^-25: expm1 gives its argument below
        0x3e317218, // 2|x| = ln2 / 2: reduction by k ln2 starts
        0x3f051592, // 2|x| = 1.5 ln2: k from x / ln2 rather than +-1
        0x3f800000, // |x| = 1: expm1(2|x|) rather than expm1(-2|x|)
        0x40f98872, // first k = 23 (2|x| near 22.5 ln2)
        0x4115b844, // 2|x| = 27 ln2
        0x419ca6b9, // first k = 57 (2|x| near 56.5 ln2)
        0x41b00000, // |x| = 22: +-1 from here
        0x7f7fffff, 0x7f800000, // largest float, infinity
        0x7f800001, 0x7fa00000, 0x7fc00000, 0x7fc12345, 0x7fffffff // signalling and quiet NaNs
    };

    // The edges and their neighbours, both signs; then every 1021st bit pattern over the whole range.
    std::vector<float> sampledInputs()
    {
        std::vector<float> inputs;
        for (const auto magnitude : edgeMagnitudes)
            for (std::uint32_t offset = 0; offset < 64; ++offset)
                for (const std::uint32_t sign : { 0u, 0x80000000u })
                    inputs.push_back (floatFrom (sign | ((magnitude + offset - 32u) & 0x7fffffffu)));

        for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 1021)
            inputs.push_back (floatFrom (static_cast<std::uint32_t> (bits)));

        return inputs;
    }

    void expectEveryPathMatchesTheReference (const std::vector<float>& inputs)
    {
        std::vector<float> expected;
        for (const float x : inputs)
            expected.push_back (ExactTanh::reference (x));

        for (const auto path : allKernelPaths)
        {
            if (! isAvailable (path))
                continue;

            SCOPED_TRACE (nameOf (path));
            std::vector<float> actual (inputs.size());
            ExactTanh::runOn (path, inputs.data(), actual.data(), static_cast<int> (inputs.size()));

            std::size_t mismatches = 0;
            for (std::size_t i = 0; i < inputs.size(); ++i)
                if (bitsOf (actual[i]) != bitsOf (expected[i]) && mismatches++ == 0)
                    ADD_FAILURE() << std::hex << "first mismatch: input 0x" << bitsOf (inputs[i]) << " gave 0x" << bitsOf (actual[i])
                                  << ", the reference gives 0x" << bitsOf (expected[i]);
            EXPECT_EQ (mismatches, 0u);
        }
    }

    std::size_t referenceMismatchesWithTheLibrary (const std::vector<float>& inputs)
    {
        std::size_t mismatches = 0;
        for (const float x : inputs)
            if (bitsOf (ExactTanh::reference (x)) != bitsOf (std::tanh (x)) && mismatches++ == 0)
                ADD_FAILURE() << std::hex << "first mismatch: input 0x" << bitsOf (x) << ": the reference gives 0x"
                              << bitsOf (ExactTanh::reference (x)) << ", tanhf 0x" << bitsOf (std::tanh (x));
        return mismatches;
    }
}

TEST (ExactTanh, EveryPathGivesTheReferencesBitsOnSampledInputs)
{
    expectEveryPathMatchesTheReference (sampledInputs());
}

TEST (ExactTanh, EveryPathGivesTheReferencesBitsWithDenormalsFlushed)
{
#if ZINTRA_CAN_FLUSH_DENORMALS
    const auto inputs = sampledInputs();
    DenormalsFlushed flushed;
    expectEveryPathMatchesTheReference (inputs);
#else
    GTEST_SKIP() << "no flush mode is known for this processor";
#endif
}

// The bits the reference gives on x86-64 (where it is glibc's tanhf, checked below), pinned as one
// hash over every 4099th bit pattern: the same on every processor, arm64 included.
TEST (ExactTanh, TheReferenceGivesTheSameBitsOnEveryProcessor)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 4099)
    {
        hash ^= bitsOf (ExactTanh::reference (floatFrom (static_cast<std::uint32_t> (bits))));
        hash *= 1099511628211ull;
    }
    EXPECT_EQ (hash, 0x9ac048e45dab0e6eull) << std::hex << hash;
}

TEST (ExactTanh, TheReferenceIsTheLibrarysTanhfWhereThatIsTheClassicOne)
{
#if defined(__x86_64__) && defined(__GLIBC__)
    const auto inputs = sampledInputs();
    EXPECT_EQ (referenceMismatchesWithTheLibrary (inputs), 0u);
#if ZINTRA_CAN_FLUSH_DENORMALS
    DenormalsFlushed flushed;
    EXPECT_EQ (referenceMismatchesWithTheLibrary (inputs), 0u);
#endif
#else
    GTEST_SKIP() << "this C library's tanhf is not the classic one the kernels reproduce";
#endif
}

// Lengths that end inside a vector exercise the padded last group; the run must stop at count and
// may work in place.
TEST (ExactTanh, RunsOfEveryLengthInPlaceAndApart)
{
    constexpr float sentinel = 12345.0f;

    for (int count = 0; count <= 19; ++count)
    {
        std::vector<float> inputs;
        for (int i = 0; i < count; ++i)
            inputs.push_back (0.37f * static_cast<float> (i) - 3.0f);

        std::vector<float> expected;
        for (const float x : inputs)
            expected.push_back (ExactTanh::reference (x));

        auto check = [&] (const std::vector<float>& output, const char* how) {
            SCOPED_TRACE (testing::Message() << how << ", count " << count);
            for (int i = 0; i < count; ++i)
                EXPECT_EQ (bitsOf (output[(size_t) i]), bitsOf (expected[(size_t) i])) << "at " << i;
            EXPECT_EQ (output[(size_t) count], sentinel) << "written past the end";
        };

        std::vector<float> apart (inputs.size() + 1, sentinel);
        ExactTanh::run (inputs.data(), apart.data(), count);
        check (apart, "widest path, apart");

        for (const auto path : allKernelPaths)
        {
            if (! isAvailable (path))
                continue;

            auto inPlace = inputs;
            inPlace.push_back (sentinel);
            ExactTanh::runOn (path, inPlace.data(), inPlace.data(), count);
            check (inPlace, nameOf (path));
        }
    }
}
