// A render stopped by a signal leaves nothing behind and the old output as it was, however it is
// stopped and wherever it stands; a closed standard output does not end a render.
#include "RenderFolder.h"
#include "RenderProcess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

using namespace testing_support;

namespace
{
    class Interruptions : public RenderFolder
    {
    protected:
        juce::File input, output;

        void SetUp() override
        {
            RenderFolder::SetUp();
            juce::WavAudioFormat wav;
            // Long enough, at one frame per block, to take well over a second.
            input = writeWithJuce ("in.wav", wav, signal (1, 44100 * 15), 16);
            output = folder.getChildFile ("out.wav");
        }

        RenderProcess slowRender() const
        {
            return RenderProcess ({ input.getFullPathName().toStdString(), "--block", "1", "-o", output.getFullPathName().toStdString() });
        }

        juce::StringArray everything() const
        {
            juce::StringArray names;
            for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
                names.add (f.getFileName());
            names.sort (false);
            return names;
        }
    };
}

TEST_F (Interruptions, ASignalAtAnyPointLeavesNoFileAndTheOldOutput)
{
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ (slowRender().run(), 0);
    ASSERT_GT (std::chrono::steady_clock::now() - started, std::chrono::milliseconds (800)) << "the render is too quick to stop";

    struct Case
    {
        int signal;
        bool withoutUnnamedFiles; // as where O_TMPFILE is missing: a named temporary file
    };
    // SIGKILL cannot be caught, so only a file with no name is sure to vanish with it.
    const Case cases[] { { SIGINT, false }, { SIGTERM, false }, { SIGHUP, false }, { SIGKILL, false }, { SIGINT, true }, { SIGTERM, true }, { SIGHUP, true } };
    for (const auto& c : cases)
        for (const auto delay : { 5, 60, 250, 600 })
        {
            SCOPED_TRACE (juce::String (strsignal (c.signal)) + (c.withoutUnnamedFiles ? ", named temporary file" : "") + ", after " + juce::String (delay) + " ms");
            ASSERT_TRUE (output.replaceWithText ("an earlier render"));
            auto process = slowRender();
            process.withoutUnnamedFiles = c.withoutUnnamedFiles;
            const auto pid = process.start();
            std::this_thread::sleep_for (std::chrono::milliseconds (delay));
            ::kill (pid, c.signal);
            EXPECT_EQ (RenderProcess::wait (pid), -c.signal);
            EXPECT_EQ (output.loadFileAsString(), "an earlier render");
            EXPECT_EQ (everything(), (juce::StringArray { "in.wav", "out.wav" }));
        }
}

TEST_F (Interruptions, AClosedStandardOutputLosesNothing)
{
    // `zintra-render in.wav -o out.wav | head -1`, with head long gone when the lines come.
    juce::MemoryBlock expected;
    ASSERT_EQ (RenderProcess ({ input.getFullPathName().toStdString(), "-o", output.getFullPathName().toStdString() }).run(), 0);
    ASSERT_TRUE (output.loadFileAsData (expected));
    ASSERT_TRUE (output.deleteFile());

    int ends[2];
    ASSERT_EQ (::pipe (ends), 0);
    ::close (ends[0]);
    RenderProcess process ({ input.getFullPathName().toStdString(), "-o", output.getFullPathName().toStdString() });
    process.standardOutput = ends[1];
    EXPECT_EQ (process.run(), 0);
    ::close (ends[1]);
    juce::MemoryBlock written;
    ASSERT_TRUE (output.loadFileAsData (written));
    EXPECT_TRUE (written == expected);

    // Writing the WAV itself to a pipe that closes is a lost render, and says so.
    ASSERT_EQ (::pipe (ends), 0);
    ::close (ends[0]);
    process.arguments.back() = "-";
    process.standardOutput = ends[1];
    EXPECT_EQ (process.run(), 1);
    ::close (ends[1]);
}
