#include "effects/BitCrusher.h"
#include "effects/DownwardCompressor.h"
#include "effects/PitchShifter.h"
#include "effects/Sine.h"
#include "effects/Tremolo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

// Nanoseconds per frame for each unit, driven the way the signal chain drives it: the pitch
// shifter reads the input and writes separate storage, the other units work in place.
namespace
{
    constexpr int framesPerIteration = 4096;

    std::vector<float> makeInput()
    {
        std::vector<float> input (framesPerIteration);
        for (int i = 0; i < framesPerIteration; ++i)
            input[static_cast<std::size_t> (i)] = 0.8f * std::sin (0.05f * static_cast<float> (i));
        return input;
    }

    // Runs a unit in place over a buffer that is refilled from the input on every iteration.
    void processInPlace (benchmark::State& state, Effect& unit)
    {
        const auto input = makeInput();
        auto buffer = input;

        for (auto _ : state)
        {
            state.PauseTiming();
            buffer = input;
            state.ResumeTiming();

            for (auto& sample : buffer)
                unit.processFrame (sample, sample);

            benchmark::DoNotOptimize (buffer.data());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * framesPerIteration);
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
    const auto input = makeInput();
    std::vector<float> output (input.size());

    for (auto _ : state)
    {
        for (std::size_t i = 0; i < input.size(); ++i)
            shifter.processFrame (input[i], output[i]);

        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * framesPerIteration);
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
