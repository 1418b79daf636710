#include "effects/BitCrusher.h"
#include "effects/DownwardCompressor.h"
#include "effects/PitchShifter.h"
#include "effects/Sine.h"
#include "effects/Tremolo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

// Nanoseconds per frame for each unit, driven the way the signal chain drives it: in runs of 128
// samples, the pitch shifter reading the input and writing separate storage, the other units in place.
namespace
{
    constexpr int framesPerIteration = 4096;
    constexpr int runLength = 128;

    std::vector<float> makeInput()
    {
        std::vector<float> input (framesPerIteration);
        for (int i = 0; i < framesPerIteration; ++i)
            input[static_cast<std::size_t> (i)] = 0.8f * std::sin (0.05f * static_cast<float> (i));
        return input;
    }

    // Runs a unit over a buffer that is refilled from the input on every iteration; `run` processes
    // one run of samples from `in` into `out`.
    template <typename Run>
    void processRuns (benchmark::State& state, Run&& run)
    {
        const auto input = makeInput();
        auto buffer = input;

        for (auto _ : state)
        {
            state.PauseTiming();
            buffer = input;
            state.ResumeTiming();

            for (int start = 0; start < framesPerIteration; start += runLength)
                run (input.data() + start, buffer.data() + start, runLength);

            benchmark::DoNotOptimize (buffer.data());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * framesPerIteration);
    }

    template <typename Unit>
    void processInPlace (benchmark::State& state, Unit& unit)
    {
        processRuns (state, [&unit] (const float*, float* samples, int count) { unit.process (samples, samples, count); });
    }
}

static void BM_BitCrusher (benchmark::State& state)
{
    BitCrusher crusher;
    crusher.setQuantizedBitDepth (8.0f);
    processInPlace (state, crusher);
}
BENCHMARK (BM_BitCrusher);

static void BM_Tremolo (benchmark::State& state)
{
    Tremolo tremolo;
    tremolo.setFrequency (5.0f);
    tremolo.setModDepth (0.5f);
    processInPlace (state, tremolo);
}
BENCHMARK (BM_Tremolo);

static void BM_DownwardCompressor (benchmark::State& state)
{
    DownwardCompressor compressor;
    processInPlace (state, compressor);
}
BENCHMARK (BM_DownwardCompressor);

static void BM_PitchShifter (benchmark::State& state)
{
    PitchShifter shifter;
    shifter.setPitch (1.0f);
    processRuns (state, [&shifter] (const float* in, float* out, int count) { shifter.process (in, out, count); });
}
BENCHMARK (BM_PitchShifter);

static void BM_SineTick (benchmark::State& state)
{
    Sine sine (44100.0f, 4.0f, 1.0f);
    std::vector<float> output (framesPerIteration);

    for (auto _ : state)
    {
        for (auto& sample : output)
        {
            sample = sine.getSample();
            sine.tick();
        }

        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * framesPerIteration);
}
BENCHMARK (BM_SineTick);
