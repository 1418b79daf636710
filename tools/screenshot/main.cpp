// Renders the editor of a processor into a PNG, headless: the window is painted straight into an
// image, so no display window is ever opened (an X server such as Xvfb is still needed for fonts
// and the desktop's settings).
//
//   zintra-screenshot --out FILE.png [--detune V] [--bit-depth V] [--frequency V]
//                     [--mod-depth V] [--saturation V] [--dry-wet V]
//
// Values are in each parameter's own units; parameters not given keep their defaults. The options
// are read as zintra-render reads them ("--name value" or "--name=value").

#include "processor/PluginProcessor.h"
#include "tools/shared/CommandLineOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <memory>

namespace
{
    void printUsage (std::ostream& out)
    {
        out << "usage: zintra-screenshot --out FILE.png [options]\n"
            << "  values are in each parameter's own units:\n"
            << tools::parameterOptionsHelp();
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
    tools::ParameterValues values;

    tools::ArgumentReader reader (juce::StringArray (argv + 1, argc - 1));
    while (reader.next())
    {
        const auto& option = reader.current();

        if (option == "--help" || option == "-h")
        {
            printUsage (std::cout);
            return 0;
        }

        if (option == "--out")
        {
            const auto value = reader.value();
            if (! value || value->isEmpty())
                return fail ("--out needs a file name");
            outPath = *value;
        }
        else if (const auto error = tools::readParameterOption (reader, values))
        {
            if (error->isNotEmpty())
                return fail (*error);
        }
        else
        {
            return fail ("unknown option " + option);
        }
    }

    if (outPath.isEmpty())
        return fail ("no --out file given");

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    AudioPluginAudioProcessor processor;
    tools::setParameters (processor, values);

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
