// zintra-render: runs the Zintra effect offline over an audio file, or over built-in demo material.
#include "tools/render/AudioFiles.h"
#include "tools/render/CommandLine.h"
#include "tools/render/DemoMaterial.h"
#include "tools/render/OfflineRender.h"
#include "tools/render/WavFileWriter.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
    constexpr double demoSampleRate = 48000.0;

    // A one-line bar on standard error, redrawn in place; only for long renders on a terminal.
    class ProgressBar
    {
    public:
        explicit ProgressBar (bool enabled) : shown (enabled) {}

        void update (double fraction)
        {
            if (! shown)
                return;
            const auto percent = (int) (fraction * 100.0);
            if (percent == lastPercent)
                return;
            lastPercent = percent;
            const auto filled = percent * width / 100;
            std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), ' ')
                      << "] " << percent << "%" << std::flush;
        }

        void finish()
        {
            if (shown)
                std::cerr << "\r" << std::string ((size_t) width + 8, ' ') << "\r" << std::flush;
        }

    private:
        static constexpr int width = 40;
        bool shown;
        int lastPercent = -1;
    };

    // The demo material, handed out a block at a time like a file's frames.
    class BufferInput : public AudioInput
    {
    public:
        BufferInput (juce::AudioBuffer<float> b, double rate) : buffer (std::move (b)), sampleRateHz (rate) {}

        int numChannels() const override { return buffer.getNumChannels(); }
        double sampleRate() const override { return sampleRateHz; }
        std::optional<juce::int64> lengthInFrames() const override { return buffer.getNumSamples(); }

        int read (float* const* channels, int frames) override
        {
            const auto count = juce::jmin (frames, buffer.getNumSamples() - position);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                juce::FloatVectorOperations::copy (channels[c], buffer.getReadPointer (c, position), count);
            position += count;
            return count;
        }

    private:
        juce::AudioBuffer<float> buffer;
        double sampleRateHz;
        int position = 0;
    };

    juce::File outputFileFor (const RenderOptions& options)
    {
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        if (options.outputPath.isNotEmpty())
            return cwd.getChildFile (options.outputPath);
        if (options.demo)
            return cwd.getChildFile ("zintra-demo.wav");
        const auto input = cwd.getChildFile (options.inputPath);
        return input.getSiblingFile (input.getFileNameWithoutExtension() + "-zintra.wav");
    }

    // Reads, processes and writes one block at a time, so memory stays the same for any length.
    void renderAll (AudioInput& input, WavFileWriter& writer, const toolkit::ParameterValues& parameters, int blockSize)
    {
        const auto channels = input.numChannels();
        const auto rate = input.sampleRate();
        OfflineRenderer renderer (channels, rate, parameters, blockSize);

        const auto total = input.lengthInFrames();
        ProgressBar progress (total && (double) *total > rate * 20.0 && isatty (STDERR_FILENO) != 0);
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::int64 done = 0;
        while (const auto frames = input.read (block.getArrayOfWritePointers(), blockSize))
        {
            juce::AudioBuffer<float> part (block.getArrayOfWritePointers(), channels, frames);
            renderer.process (part);
            writer.write (part, frames);
            done += frames;
            if (total)
                progress.update ((double) done / (double) *total);
        }
        progress.finish();
    }

    int run (const RenderOptions& options)
    {
        std::unique_ptr<AudioInput> input;
        auto parameters = options.parameters;

        if (options.demo)
        {
            input = std::make_unique<BufferInput> (makeDemoMaterial (demoSampleRate), demoSampleRate);
            for (size_t i = 0; i < parameters.size(); ++i)
                if (! parameters[i].has_value())
                    parameters[i] = demoSettings[i].value;
        }
        else
        {
            input = openAudioFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.inputPath));
        }

        const auto output = outputFileFor (options);
        WavFileWriter writer (output, input->sampleRate(), input->numChannels(), options.bitsPerSample);

        renderAll (*input, writer, parameters, options.blockSize);
        writer.commit();
        std::cout << output.getFullPathName() << std::endl;
        return 0;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    // Past a file-size limit, a write should fail and be reported, not end the program where it
    // stands and leave its temporary file behind.
    std::signal (SIGXFSZ, SIG_IGN);

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseCommandLine (arguments);
    if (! parsed.options.has_value())
    {
        std::cerr << "zintra-render: " << parsed.error << std::endl;
        return 2;
    }
    if (parsed.options->showHelp)
    {
        std::cout << usageText();
        return 0;
    }

    try
    {
        return run (*parsed.options);
    }
    catch (const std::exception& e)
    {
        std::cerr << "zintra-render: " << e.what() << std::endl;
        return 1;
    }
}
