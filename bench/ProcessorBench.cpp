// processBlock per frame, stereo at 48 kHz, beside a floor: the transcendental calls one stereo frame
// made before the exact kernels (three double-precision sines, three single-precision tanhs; see
// floor/FloorLoop.h), in their tightest loop.
//
// processBlock is timed in-process and through the built bundle's VST3 wrapper, loaded and called as
// a host does (tests/host/vst3/Vst3BundleHost.h). The plain rows give each figure on its own. The Ratio rows
// time the two sides of a ratio alternately, block by block, in the same loop, so a slower spell of
// a shared machine slows both sides alike; their counter "ratio" is the figure.
#include "floor/FloorLoop.h"
#include "processor/PluginProcessor.h"
#include "Vst3BundleHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int sourceLength = 8192;

    // Every parameter at normalised 0.6, so every stage does real work: saturation 30.4, tremolo at
    // 18.4 Hz.
    constexpr float normalisedSetting = 0.6f;
    constexpr double saturation = 1.0 + 49.0 * normalisedSetting;
    constexpr double tremoloHz = 1.0 + 29.0 * normalisedSetting;
    constexpr double lfoHz = 4.0;
    constexpr double twoPi = 6.28318530718;

    juce::AudioBuffer<float> makeSource()
    {
        juce::AudioBuffer<float> source (2, sourceLength);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < sourceLength; ++n)
                source.setSample (c, n, 0.8f * std::sin (0.01f * (float) n * (float) (c + 1)));
        return source;
    }

    // The processor in-process, prepared and fed blocks of one size from a long source, so the input
    // is not a single block's worth of cache lines; each block is a fresh copy (a memcpy, the same
    // cost per frame at every size).
    class InProcessRun
    {
    public:
        explicit InProcessRun (int size) : blockSize (size), buffer (2, size)
        {
            processor.prepareToPlay (sampleRate, blockSize);
            for (auto* p : processor.getParameters())
                p->setValueNotifyingHost (normalisedSetting);
        }

        void processBlock()
        {
            const auto start = offset % (sourceLength - blockSize + 1);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, source, c, start, blockSize);
            offset += blockSize;
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

    private:
        juce::ScopedJuceInitialiser_GUI juce;
        AudioPluginAudioProcessor processor;
        const int blockSize;
        const juce::AudioBuffer<float> source = makeSource();
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        int offset = 0;
    };

    // The same through the bundle: the host hands the plug-in its input straight from the source and
    // an output buffer of its own, as a host does.
    class BundleRun
    {
    public:
        explicit BundleRun (int size) : blockSize (size), host (ZINTRA_BUNDLE_BINARY, sampleRate, size), output (2, size)
        {
            host.setEveryParameter (normalisedSetting);
        }

        void processBlock()
        {
            const auto start = offset % (sourceLength - blockSize + 1);
            float* inputs[] { source.getWritePointer (0) + start, source.getWritePointer (1) + start };
            offset += blockSize;
            host.process (inputs, output.getArrayOfWritePointers(), blockSize);
            benchmark::DoNotOptimize (output.getReadPointer (0));
        }

    private:
        const int blockSize;
        Vst3BundleHost host;
        juce::AudioBuffer<float> source = makeSource();
        juce::AudioBuffer<float> output;
        int offset = 0;
    };

    // The floor's arguments for sourceLength frames, as the chain meets them with the settings above:
    // phases in [0, 1) for the sines, the drive and the driven samples for the tanhs.
    class FloorFrames
    {
    public:
        FloorFrames()
        {
            const auto source = makeSource();
            for (int n = 0; n < sourceLength; ++n)
            {
                const auto phaseAt = [n] (double hz) { const double cycles = n * hz / sampleRate; return cycles - std::floor (cycles); };
                const double lfoPhase = phaseAt (lfoHz);
                const double tremoloPhase = phaseAt (tremoloHz);
                const double sineArgs[] { twoPi * lfoPhase, twoPi * tremoloPhase, twoPi * tremoloPhase };
                const auto drive = (float) (saturation * std::abs (std::sin (twoPi * lfoPhase)));
                const auto gain = 0.7f + 0.3f * (float) std::sin (twoPi * tremoloPhase);
                const float tanhArgs[] { drive, drive * gain * source.getSample (0, n), drive * gain * source.getSample (1, n) };
                for (int k = 0; k < 3; ++k)
                {
                    sineArguments[(size_t) (3 * n + k)] = sineArgs[k];
                    tanhArguments[(size_t) (3 * n + k)] = tanhArgs[k];
                }
            }
        }

        // The next `count` frames (at most sourceLength), in one call of the loop when they do not
        // wrap around the end of the table.
        template <typename Loop>
        void frames (Loop&& loop, int count)
        {
            while (count > 0)
            {
                const int length = count < sourceLength - next ? count : sourceLength - next;
                const auto at = (size_t) (3 * next);
                loop (sineArguments.data() + at, tanhArguments.data() + at, sines.data() + at, tanhs.data() + at, length);
                next = (next + length) % sourceLength;
                count -= length;
            }
            benchmark::DoNotOptimize (sines.data());
            benchmark::DoNotOptimize (tanhs.data());
        }

    private:
        std::vector<double> sineArguments = std::vector<double> (3 * sourceLength);
        std::vector<float> tanhArguments = std::vector<float> (3 * sourceLength);
        std::vector<double> sines = std::vector<double> (3 * sourceLength);
        std::vector<float> tanhs = std::vector<float> (3 * sourceLength);
        int next = 0;
    };

    const auto cppFloor = [] (const double* a, const float* b, double* c, float* d, int n) { FloorLoop::floorFrames (a, b, c, d, n); };
    const auto plainCFloor = [] (const double* a, const float* b, double* c, float* d, int n) { floor_frames_c (a, b, c, d, n); };

    template <typename Work>
    double secondsFor (Work&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    // The two sides of a ratio, timed alternately. "ratio" is the quotient of their totals.
    // "best_ratio" is that of each side's fastest pass over the whole source (a window of
    // iterations covering sourceLength frames, so each side's cheapest stretch of input does not
    // count alone): the figure least disturbed by other work on a shared machine, as a slower spell
    // only ever adds time.
    class Sides
    {
    public:
        explicit Sides (int framesPerIteration) : window (std::max (1, sourceLength / framesPerIteration)) {}

        void add (double firstSeconds, double secondSeconds)
        {
            first += firstSeconds;
            second += secondSeconds;
            windowFirst += firstSeconds;
            windowSecond += secondSeconds;
            if (++inWindow == window)
            {
                bestFirst = std::min (bestFirst, windowFirst);
                bestSecond = std::min (bestSecond, windowSecond);
                windowFirst = windowSecond = 0.0;
                inWindow = 0;
            }
        }

        void report (benchmark::State& state) const
        {
            state.counters["ratio"] = first / second;
            if (bestFirst < HUGE_VAL)
                state.counters["best_ratio"] = bestFirst / bestSecond;
        }

        double first = 0.0, second = 0.0;

    private:
        const int window;
        int inWindow = 0;
        double windowFirst = 0.0, windowSecond = 0.0;
        double bestFirst = HUGE_VAL, bestSecond = HUGE_VAL;
    };

    template <typename Run>
    void ProcessBlock (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        Run run (blockSize);
        for (auto _ : state)
            run.processBlock();
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // The floor, per frame, in blocks of 512 frames.
    void Floor (benchmark::State& state)
    {
        FloorFrames floor;
        for (auto _ : state)
            floor.frames (cppFloor, 512);
        state.SetItemsProcessed (state.iterations() * 512);
    }

    void FloorInPlainC (benchmark::State& state)
    {
        FloorFrames floor;
        for (auto _ : state)
            floor.frames (plainCFloor, 512);
        state.SetItemsProcessed (state.iterations() * 512);
    }

    // The yardstick's check: the floor over the same loop in plain C. Should read 1 within a few per cent.
    void FloorOverPlainCRatio (benchmark::State& state)
    {
        FloorFrames cpp, plainC;
        Sides sides (512);
        for (auto _ : state)
        {
            sides.add (secondsFor ([&] { cpp.frames (cppFloor, 512); }), secondsFor ([&] { plainC.frames (plainCFloor, 512); }));
        }
        const auto frames = (double) state.iterations() * 512;
        const auto cppSeconds = sides.first, plainCSeconds = sides.second;
        sides.report (state);
        state.counters["floor_ns"] = 1.0e9 * cppSeconds / frames;
        state.counters["plain_c_ns"] = 1.0e9 * plainCSeconds / frames;
        state.SetItemsProcessed (state.iterations() * 512);
    }

    // processBlock's cost per frame over the floor's, at one block size.
    template <typename Run>
    void ProcessBlockOverFloorRatio (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        Run run (blockSize);
        FloorFrames floor;
        Sides sides (blockSize);
        for (auto _ : state)
        {
            sides.add (secondsFor ([&] { run.processBlock(); }), secondsFor ([&] { floor.frames (cppFloor, blockSize); }));
        }
        const auto frames = (double) state.iterations() * blockSize;
        const auto processSeconds = sides.first, floorSeconds = sides.second;
        sides.report (state);
        state.counters["process_ns"] = 1.0e9 * processSeconds / frames;
        state.counters["floor_ns"] = 1.0e9 * floorSeconds / frames;
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // The cost per frame of blocks of 32 over that of blocks of 4096, the same number of frames each.
    template <typename Run>
    void Block32OverBlock4096Ratio (benchmark::State& state)
    {
        Run small (32), large (4096);
        Sides sides (4096);
        for (auto _ : state)
        {
            sides.add (secondsFor ([&] { for (int k = 0; k < 4096 / 32; ++k) small.processBlock(); }),
                       secondsFor ([&] { large.processBlock(); }));
        }
        sides.report (state);
        state.SetItemsProcessed (state.iterations() * 4096);
    }
}

BENCHMARK (Floor);
BENCHMARK (FloorInPlainC);
BENCHMARK (FloorOverPlainCRatio);
BENCHMARK_TEMPLATE (ProcessBlock, InProcessRun)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK_TEMPLATE (ProcessBlock, BundleRun)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK_TEMPLATE (ProcessBlockOverFloorRatio, InProcessRun)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK_TEMPLATE (ProcessBlockOverFloorRatio, BundleRun)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK_TEMPLATE (Block32OverBlock4096Ratio, InProcessRun);
BENCHMARK_TEMPLATE (Block32OverBlock4096Ratio, BundleRun);
