#pragma once

// What the renderer's tests share: a folder of their own, audio files written into it by JUCE's
// writers, and the renderer run as a command.

#include "support/ProcessorHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace testing_support
{
    class RenderFolder : public testing::Test
    {
    protected:
        juce::TemporaryFile folderName;
        juce::File folder;

        void SetUp() override { ASSERT_TRUE ((folder = folderName.getFile()).createDirectory()); }
        void TearDown() override { folder.deleteRecursively(); }

        static juce::AudioBuffer<float> signal (int channels, int frames)
        {
            juce::AudioBuffer<float> b (channels, frames);
            fillSignal (b, 0);
            b.applyGain (0.9f);
            return b;
        }

        juce::File writeWithJuce (const juce::String& name, juce::AudioFormat& format, const juce::AudioBuffer<float>& b, int bits, double rate = 44100.0)
        {
            auto file = folder.getChildFile (name);
            file.deleteFile();
            std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out.get(), rate, (unsigned) b.getNumChannels(), bits, {}, 0));
            EXPECT_NE (writer, nullptr);
            out.release();
            writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
            return file;
        }

        // Runs zintra-render; `printed` gets what it wrote to standard output and error.
        static int runRender (const juce::StringArray& arguments, juce::String& printed)
        {
            juce::ChildProcess process;
            juce::StringArray command { ZINTRA_RENDER_BINARY };
            command.addArray (arguments);
            EXPECT_TRUE (process.start (command));
            printed = process.readAllProcessOutput();
            process.waitForProcessToFinish (60000);
            return (int) process.getExitCode();
        }
    };
}
