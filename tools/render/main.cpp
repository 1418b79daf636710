// zintra-render: runs the Zintra effect offline over an audio file, or over built-in demo material.
#include "tools/render/AudioFiles.h"
#include "tools/render/CommandLine.h"
#include "tools/render/DemoMaterial.h"
#include "tools/render/OfflineRender.h"

#include <juce_events/juce_events.h>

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

    int run (const RenderOptions& options)
    {
        AudioFileContents audio;
        auto parameters = options.parameters;

        if (options.demo)
        {
            audio.samples = makeDemoMaterial (demoSampleRate);
            audio.sampleRate = demoSampleRate;
            for (size_t i = 0; i < parameters.size(); ++i)
                if (! parameters[i].has_value())
                    parameters[i] = demoSettings[i];
        }
        else
        {
            audio = readAudioFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.inputPath));
        }

        const auto output = outputFileFor (options);
        const auto longRender = audio.samples.getNumSamples() > (int) (audio.sampleRate * 20.0);
        ProgressBar progress (longRender && isatty (STDERR_FILENO) != 0);
        renderOffline (audio.samples, audio.sampleRate, parameters, options.blockSize,
                       [&] (double fraction) { progress.update (fraction); });
        progress.finish();

        writeWavFile (output, audio.samples, audio.sampleRate, options.bitsPerSample);
        std::cout << output.getFullPathName() << std::endl;
        return 0;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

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
