// What the renderer reads: exactly the samples a file holds, or one clear error and no output.
#include "tools/render/AudioFiles.h"
#include "toolkit/AudioFileCases.h"
#include "RenderFolder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
    class AudioFileCases : public RenderFolder
    {
    protected:
        juce::File save (const juce::String& name, const std::string& bytes)
        {
            const auto file = folder.getChildFile (name);
            juce::FileOutputStream out (file);
            EXPECT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk() && out.write (bytes.data(), bytes.size()));
            return file;
        }
    };
}

TEST_F (AudioFileCases, EveryBadFileIsRefusedWithItsReasonAndNoOutput)
{
    const auto existing = folder.getChildFile ("existing.wav");
    ASSERT_TRUE (existing.replaceWithText ("an earlier render"));
    for (const auto& bad : badAudioFiles())
    {
        SCOPED_TRACE (bad.name);
        const auto file = save (bad.name, bad.bytes);
        try
        {
            readAudioFile (file);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_TRUE (juce::String (e.what()).contains (bad.mentions)) << e.what();
            EXPECT_TRUE (juce::String (e.what()).contains (file.getFullPathName())) << e.what();
        }

        juce::String printed;
        for (const auto* out : { "new.wav", "existing.wav" })
        {
            EXPECT_EQ (runRender ({ file.getFullPathName(), "-o", folder.getChildFile (out).getFullPathName() }, printed), 1) << printed;
            EXPECT_TRUE (printed.contains (bad.mentions)) << printed;
            EXPECT_EQ (printed.trim().indexOfChar ('\n'), -1) << printed;
        }
        EXPECT_FALSE (folder.getChildFile ("new.wav").exists());
        EXPECT_EQ (existing.loadFileAsString(), "an earlier render");
        EXPECT_TRUE (file.deleteFile());
        // Nothing left behind, hidden temporary files included.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }
}

TEST_F (AudioFileCases, RareButExactFormatsReadAsTheirSamples)
{
    for (const auto& c : goodAudioFiles())
    {
        SCOPED_TRACE (c.name);
        const auto file = save (c.name, c.bytes);
        const auto contents = readAudioFile (file);
        ASSERT_EQ (contents.samples.getNumChannels(), c.channels);
        ASSERT_EQ (contents.samples.getNumSamples() * c.channels, (int) c.firstFrames.size());
        for (size_t i = 0; i < c.firstFrames.size(); ++i)
            EXPECT_EQ (contents.samples.getSample ((int) i % c.channels, (int) i / c.channels), c.firstFrames[i]) << i;

        // A file with no frames renders to a valid file with no frames.
        if (c.firstFrames.empty())
        {
            juce::String printed;
            const auto out = folder.getChildFile ("empty-out.wav");
            ASSERT_EQ (runRender ({ file.getFullPathName(), "-o", out.getFullPathName() }, printed), 0) << printed;
            const auto rendered = readAudioFile (out);
            EXPECT_EQ (rendered.samples.getNumChannels(), c.channels);
            EXPECT_EQ (rendered.samples.getNumSamples(), 0);
        }
    }
}
