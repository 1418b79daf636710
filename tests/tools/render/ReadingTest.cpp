// What the renderer reads: exactly the samples a file holds, or one clear error and no output.
#include "tools/render/AudioFiles.h"
#include "support/AudioFileCases.h"
#include "RenderFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

    // Sends bytes into a descriptor from a thread of its own, a few hundred at a time as a pipe's
    // writer does, and closes it: the end of the stream. A reader that closes its end first stops it.
    class Writer
    {
    public:
        Writer (std::function<int()> open, std::string bytes)
            : thread ([open = std::move (open), bytes = std::move (bytes)] {
                  const auto fd = open();
                  for (size_t sent = 0; fd >= 0 && sent < bytes.size();)
                  {
                      const auto n = ::write (fd, bytes.data() + sent, std::min<size_t> (bytes.size() - sent, 333));
                      if (n < 0 && errno != EINTR)
                          break;
                      sent += (size_t) std::max<ssize_t> (n, 0);
                  }
                  if (fd >= 0)
                      ::close (fd);
              })
        {
        }
        ~Writer() { thread.join(); }

    private:
        std::thread thread;
    };

    // Standard input taken from `fd` while this lives; closing the copy lets a writer see the
    // reader gone.
    class StandardInputFrom
    {
    public:
        explicit StandardInputFrom (int fd) : saved (::dup (STDIN_FILENO))
        {
            ::dup2 (fd, STDIN_FILENO);
            ::close (fd);
        }
        ~StandardInputFrom()
        {
            ::dup2 (saved, STDIN_FILENO);
            ::close (saved);
        }

    private:
        int saved;
    };

    // The ways an input reaches the renderer besides a file named on its command line.
    enum class Way
    {
        pipedToStandardInput, // "-", fed by a pipe
        fifo, // a FIFO's path
        fileOnStandardInput // "-", redirected from a file: it can seek
    };

    class Streams : public AudioFileCases
    {
    protected:
        void SetUp() override
        {
            AudioFileCases::SetUp();
            std::signal (SIGPIPE, SIG_IGN); // a refused input's writer sees EPIPE instead
        }

        // Opens the bytes the way given with openAudioInput, reads them whole, and tells the length
        // the input knew before it was read.
        AudioFileContents readThrough (Way way, const std::string& bytes, std::optional<juce::int64>& length)
        {
            const auto read = [&] (const juce::String& argument) {
                auto input = openAudioInput (argument);
                length = input->lengthInFrames();
                return readAll (*input, argument);
            };

            if (way == Way::fileOnStandardInput)
            {
                StandardInputFrom in (::open (save ("on-stdin", bytes).getFullPathName().toRawUTF8(), O_RDONLY));
                return read ("-");
            }
            if (way == Way::pipedToStandardInput)
            {
                int ends[2];
                EXPECT_EQ (::pipe (ends), 0);
                Writer writer ([fd = ends[1]] { return fd; }, bytes);
                StandardInputFrom in (ends[0]);
                return read ("-");
            }

            const auto fifo = folder.getChildFile ("fifo").getFullPathName();
            ::unlink (fifo.toRawUTF8());
            EXPECT_EQ (::mkfifo (fifo.toRawUTF8(), 0600), 0);
            // The writer waits for the reader to open the FIFO, though not for ever.
            Writer writer ([path = fifo.toStdString()] {
                for (int tries = 0; tries < 10000; ++tries)
                {
                    const auto fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0)
                    {
                        ::fcntl (fd, F_SETFL, 0);
                        return fd;
                    }
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                }
                return -1;
            },
                           bytes);
            return read (fifo);
        }
    };

    void expectSameSamples (const AudioFileContents& read, const AudioFileContents& expected)
    {
        ASSERT_EQ (read.samples.getNumChannels(), expected.samples.getNumChannels());
        ASSERT_EQ (read.samples.getNumSamples(), expected.samples.getNumSamples());
        EXPECT_EQ (read.sampleRate, expected.sampleRate);
        for (int c = 0; c < read.samples.getNumChannels(); ++c)
            EXPECT_EQ (std::memcmp (read.samples.getReadPointer (c), expected.samples.getReadPointer (c), sizeof (float) * (size_t) read.samples.getNumSamples()), 0) << "channel " << c;
    }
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
            // The reason is one line, the last: a file found short while rendering has had the
            // effect built (and its destructor's lines printed) before.
            const auto reason = printed.trim().fromLastOccurrenceOf ("\n", false, false);
            EXPECT_TRUE (reason.startsWith ("zintra-render: ") && reason.contains (bad.mentions)) << printed;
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

// Standard input, a pipe or a FIFO is read front to back and gives exactly the samples its bytes
// give as a file. Its length is known before it is read unless the header left it unwritten.
TEST_F (Streams, ReadAsTheSameBytesInAFile)
{
    std::vector<std::pair<juce::String, std::string>> inputs;
    juce::StringArray unwritten;
    for (const auto& c : goodAudioFiles())
    {
        inputs.push_back ({ c.name, c.bytes });
        if (! c.lengthWritten)
            unwritten.add (c.name);
    }
    // Long enough to take many reads through a pipe, and a FLAC stream of over a hundred frames.
    juce::WavAudioFormat wavFormat;
    juce::MemoryBlock written;
    ASSERT_TRUE (writeWithJuce ("long.wav", wavFormat, signal (2, 100000), 16).loadFileAsData (written));
    inputs.push_back ({ "long.wav", std::string (static_cast<const char*> (written.getData()), written.getSize()) });
    inputs.push_back ({ "long.flac", audio_bytes::flac (2, 48000, samples16 (4000).values) });

    for (const auto& [name, bytes] : inputs)
    {
        SCOPED_TRACE (name);
        const auto file = save (name, bytes);
        const auto expected = readAudioFile (file);
        const auto fileLength = openAudioFile (file)->lengthInFrames();
        const auto placeholder = unwritten.contains (name);
        for (const auto way : { Way::pipedToStandardInput, Way::fifo, Way::fileOnStandardInput })
        {
            SCOPED_TRACE ((int) way);
            std::optional<juce::int64> length;
            expectSameSamples (readThrough (way, bytes, length), expected);
            if (placeholder && way != Way::fileOnStandardInput)
                EXPECT_FALSE (length.has_value());
            else
                EXPECT_EQ (length, fileLength);
        }
    }
}

// A stream refuses what a file refuses, once it has read far enough to know, except what lies after
// the samples, which it does not read. Samples before the format cannot be read without seeking.
TEST_F (Streams, RefuseWhatFilesRefuse)
{
    auto bad = badAudioFiles();
    const auto second = std::string (1000, '\x11');
    bad.push_back ({ "samples-before-format.wav", audio_bytes::wav (audio_bytes::chunk ("data", second) + pcm16Stereo()), "has no format chunk before its sample data" });
    for (const auto& b : bad)
    {
        if (juce::String (b.name).startsWith ("two-data") || juce::String (b.name).startsWith ("two-ssnd"))
            continue;
        SCOPED_TRACE (b.name);
        for (const auto way : { Way::pipedToStandardInput, Way::fifo })
        {
            std::optional<juce::int64> length;
            try
            {
                readThrough (way, b.bytes, length);
                ADD_FAILURE() << "no error";
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_TRUE (juce::String (e.what()).contains (b.mentions)) << e.what();
                EXPECT_TRUE (juce::String (e.what()).contains (way == Way::fifo ? "fifo" : standardInputName)) << e.what();
            }
        }
    }

    // The same bytes in a file, or on standard input from one, seek back for the format.
    std::optional<juce::int64> length;
    const auto fromFile = readAudioFile (save ("samples-before-format.wav", bad.back().bytes));
    EXPECT_EQ (fromFile.samples.getNumSamples(), 250);
    expectSameSamples (readThrough (Way::fileOnStandardInput, bad.back().bytes, length), fromFile);
}
