// zintra-render: runs the Zintra effect offline over an audio file, or over built-in demo material.
#include "tools/render/AudioFiles.h"
#include "tools/render/CommandLine.h"
#include "tools/render/DemoMaterial.h"
#include "tools/render/OfflineRender.h"
#include "tools/render/OutputFile.h"
#include "tools/render/WavFileWriter.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr double demoSampleRate = 48000.0;

    // A one-line display on standard error, redrawn in place, only for long renders on a terminal:
    // a bar when the input's length is known, the time read so far when it is not (a stream).
    class ProgressBar
    {
    public:
        ProgressBar (bool longEnough, bool onTerminal, double rate) : shown (longEnough && onTerminal), sampleRate (rate) {}

        void update (juce::int64 done, std::optional<juce::int64> total)
        {
            if (! shown)
                return;
            if (! total)
            {
                const auto seconds = (int) ((double) done / sampleRate);
                if (seconds == lastShown)
                    return;
                lastShown = seconds;
                std::cerr << "\r" << seconds / 60 << ":" << juce::String (seconds % 60).paddedLeft ('0', 2) << " read" << std::flush;
                return;
            }
            const auto percent = *total > 0 ? (int) ((double) done / (double) *total * 100.0) : 100;
            if (percent == lastShown)
                return;
            lastShown = percent;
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
        double sampleRate;
        int lastShown = -1;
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

    // The name a render takes when no output is given, or when the output names a folder.
    juce::String defaultOutputName (const RenderOptions& options)
    {
        if (options.demo)
            return "zintra-demo.wav";
        return juce::File::getCurrentWorkingDirectory().getChildFile (options.inputPath).getFileNameWithoutExtension() + "-zintra.wav";
    }

    juce::String outputPathFor (const RenderOptions& options)
    {
        if (options.outputPath.isNotEmpty())
            return options.outputPath;
        if (options.demo)
            return defaultOutputName (options);
        const auto input = juce::File::getCurrentWorkingDirectory().getChildFile (options.inputPath);
        return input.getSiblingFile (defaultOutputName (options)).getFullPathName();
    }

    // The input's identity, to refuse writing over it: the file behind the path, links followed.
    std::optional<struct stat> identityOf (const RenderOptions& options)
    {
        struct stat info
        {};
        if (options.demo)
            return std::nullopt;
        const auto found = options.inputPath == "-" ? ::fstat (STDIN_FILENO, &info) : ::stat (options.inputPath.toRawUTF8(), &info);
        return found == 0 ? std::optional<struct stat> (info) : std::nullopt;
    }

    // Reads, processes and writes one block at a time, so memory stays the same for any length.
    void renderAll (AudioInput& input, WavFileWriter& writer, const tools::ParameterValues& parameters, int blockSize)
    {
        const auto channels = input.numChannels();
        const auto rate = input.sampleRate();
        OfflineRenderer renderer (channels, rate, parameters, blockSize);

        const auto total = input.lengthInFrames();
        ProgressBar progress (total.value_or (0) > (juce::int64) (rate * 20.0) || ! total, isatty (STDERR_FILENO) != 0, rate);
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::int64 done = 0;
        while (const auto frames = input.read (block.getArrayOfWritePointers(), blockSize))
        {
            juce::AudioBuffer<float> part (block.getArrayOfWritePointers(), channels, frames);
            renderer.process (part);
            writer.write (part, frames);
            done += frames;
            progress.update (done, total);
        }
        progress.finish();
    }

    int run (const RenderOptions& options)
    {
        // Where the output goes is settled, and checked against the input, before anything is
        // read or written.
        const auto plan = OutputFile::plan (outputPathFor (options), defaultOutputName (options));
        if (const auto input = identityOf (options); input && OutputFile::isSameFile (plan, *input))
            throw std::runtime_error (("cannot write " + plan.shownName + ": it is the input file").toStdString());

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
            input = openAudioInput (options.inputPath);
        }

        WavFileWriter writer (std::make_unique<OutputFile> (plan), input->sampleRate(), input->numChannels(), options.bitsPerSample);
        renderAll (*input, writer, parameters, options.blockSize);
        writer.commit();

        // The output's name, for scripts; a closed standard output loses only this line.
        if (! plan.toStandardOutput)
            std::cout << plan.shownName << std::endl;
        return 0;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    // Past a file-size limit, a write should fail and be reported, not end the program where it
    // stands. A closed pipe is reported the same way, and Ctrl-C leaves no temporary file.
    std::signal (SIGXFSZ, SIG_IGN);
    installOutputSignalHandling();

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
