/*
 * Scans the bundle at ZINTRA_BUNDLE_PATH for plug-in descriptions, insists on exactly one, and
 * creates an instance from it. An unexpected count or a failed load becomes a std::runtime_error,
 * so a caller that gets an instance back need not check it for null.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <stdexcept>

// Loads the built Zintra.vst3 through JUCE's VST3 hosting, as a host application would.
namespace testing_support
{
    inline juce::PluginDescription zintraDescription()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, juce::File (ZINTRA_BUNDLE_PATH).getFullPathName());
        if (found.size() != 1)
            throw std::runtime_error ("expected one plug-in in the bundle, found " + std::to_string (found.size()));
        // Returned as a copy, since the array owns the description and deletes it when this
        // function ends.
        return *found[0];
    }

    inline std::unique_ptr<juce::AudioPluginInstance> loadZintra (double sampleRate, int blockSize)
    {
        juce::VST3PluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription (zintraDescription(), sampleRate, blockSize, error);
        if (instance == nullptr)
            throw std::runtime_error ("could not load Zintra.vst3: " + error.toStdString());
        return instance;
    }
}
