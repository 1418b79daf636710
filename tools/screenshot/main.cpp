// Renders the editor of a processor into a PNG, headless: the window is painted straight into an
// image, so no display window is ever opened (an X server such as Xvfb is still needed for fonts
// and the desktop's settings).
//
//   zintra-screenshot --out FILE.png [--detune V] [--bit-depth V] [--frequency V]
//                     [--mod-depth V] [--saturation V] [--dry-wet V]
//
// Values are in each parameter's own units; parameters not given keep their defaults.

#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>

namespace
{
    // "dry/wet" becomes "--dry-wet", "bit-depth" stays "--bit-depth".
    juce::String optionFor (const ParameterInfo& info)
    {
        return "--" + juce::String (info.name).replaceCharacter ('/', '-');
    }

    void printUsage (std::ostream& out)
    {
        out << "usage: zintra-screenshot --out FILE.png";
        for (const auto& info : parameterInfos)
            out << " [" << optionFor (info) << " V]";
        out << "\n  values are in each parameter's own units:\n";
        for (const auto& info : parameterInfos)
            out << "    " << optionFor (info) << "  " << info.minimum << " to " << info.maximum
                << " (default " << info.defaultValue << ")\n";
    }

    int fail (const juce::String& message)
    {
        std::cerr << "zintra-screenshot: " << message << "\n";
        printUsage (std::cerr);
        return 2;
    }
}

int main (int argc, char** argv)
{
    juce::String outPath;
    std::map<const char*, float> values;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String option (argv[i]);

        if (option == "--help" || option == "-h")
        {
            printUsage (std::cout);
            return 0;
        }

        if (i + 1 >= argc)
            return fail ("missing value after " + option);

        const juce::String argument (argv[++i]);

        if (option == "--out")
        {
            outPath = argument;
            continue;
        }

        const auto* info = std::find_if (parameterInfos.begin(), parameterInfos.end(),
                                         [&] (const ParameterInfo& p) { return optionFor (p) == option; });
        if (info == parameterInfos.end())
            return fail ("unknown option " + option);

        const auto value = argument.getFloatValue();
        if (! argument.trim().containsOnly ("0123456789.-+eE") || ! std::isfinite (value) || value < info->minimum || value > info->maximum)
            return fail (option + " takes a number from " + juce::String (info->minimum) + " to " + juce::String (info->maximum) + ", not \"" + argument + "\"");

        values[info->id] = value;
    }

    if (outPath.isEmpty())
        return fail ("no --out file given");

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    AudioPluginAudioProcessor processor;
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f)
                           .convertedToFormat (juce::Image::RGB);
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (outPath);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (stream.failedToOpen() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "zintra-screenshot: could not write " << file.getFullPathName() << "\n";
        return 1;
    }

    std::cerr << "zintra-screenshot: wrote " << file.getFullPathName() << " (" << image.getWidth() << " x "
              << image.getHeight() << ")\n";
    return 0;
}
