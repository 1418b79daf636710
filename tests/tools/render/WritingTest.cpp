// What the renderer writes: the same frames as rendering the whole file at once, in a WAV file
// every reader takes, and nothing at all when any write fails.
#include "tools/render/AudioFiles.h"
#include "tools/render/OfflineRender.h"
#include "tools/render/WavFileWriter.h"
#include "RenderFolder.h"
#include "RenderProcess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
    class RenderedFiles : public RenderFolder
    {
    protected:
        // Runs the renderer with its output limited to `limit` bytes, as a full disk would stop it.
        // Returns the exit status, or -signal when it was killed.
        static int renderUnderLimit (const juce::StringArray& arguments, rlim_t limit)
        {
            RenderProcess process;
            for (const auto& a : arguments)
                process.arguments.push_back (a.toStdString());
            process.fileSizeLimit = limit;
            return process.run();
        }
    };

    // Today's reference: the whole file read by JUCE, rendered at once, written by JUCE's writer.
    juce::MemoryBlock renderedAtOnce (const juce::File& input, int blockSize, int bits, const std::array<std::optional<float>, 6>& settings)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        renderOffline (audio, reader->sampleRate, settings, blockSize);

        juce::MemoryBlock bytes;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), reader->sampleRate, reader->numChannels, bits, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        writer.reset();
        return bytes;
    }

    juce::MemoryBlock dataChunk (const juce::MemoryBlock& wavBytes)
    {
        const auto* p = static_cast<const char*> (wavBytes.getData());
        for (size_t i = 12; i + 8 <= wavBytes.getSize();)
        {
            const auto size = juce::ByteOrder::littleEndianInt (p + i + 4);
            if (std::memcmp (p + i, "data", 4) == 0)
                return juce::MemoryBlock (p + i + 8, juce::jmin<size_t> (size, wavBytes.getSize() - i - 8));
            i += 8 + size + (size & 1);
        }
        return {};
    }
}

TEST_F (RenderedFiles, StreamingWritesTheBytesOfRenderingTheWholeFileAtOnce)
{
    const std::array<std::optional<float>, 6> settings { -0.3f, 8.0f, 6.0f, 0.7f, 12.0f, 0.8f };
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    const juce::File inputs[] { writeWithJuce ("stereo.wav", wav, signal (2, 5003), 16),
                                writeWithJuce ("mono.aiff", aiff, signal (1, 3001), 24, 48000.0) };
    const auto output = folder.getChildFile ("out.wav");

    for (const auto& input : inputs)
        for (const auto block : { 1, 37, 512, 4096 })
            for (const auto bits : { 16, 24, 32 })
            {
                SCOPED_TRACE (input.getFileName() + " block " + juce::String (block) + ", " + juce::String (bits) + " bits");
                juce::ChildProcess render;
                ASSERT_TRUE (render.start (juce::StringArray { ZINTRA_RENDER_BINARY, input.getFullPathName(), "--block", juce::String (block), "--bits", juce::String (bits),
                                                               "--detune", "-0.3", "--bit-depth", "8", "--frequency", "6", "--mod-depth", "0.7", "--saturation", "12", "--dry-wet", "0.8",
                                                               "-o", output.getFullPathName() }));
                render.readAllProcessOutput();
                ASSERT_EQ (render.getExitCode(), 0u);

                juce::MemoryBlock written;
                ASSERT_TRUE (output.loadFileAsData (written));
                const auto expected = renderedAtOnce (input, block, bits, settings);
                // Integer files are the same to the byte; float ones differ only in the fmt chunk's
                // cbSize and the fact chunk, which JUCE's writer leaves out.
                if (bits == 32)
                    EXPECT_TRUE (dataChunk (written) == dataChunk (expected));
                else
                    EXPECT_TRUE (written == expected);
            }
}

TEST_F (RenderedFiles, FloatOutputIsReadWithoutComplaintByAnotherReader)
{
    juce::WavAudioFormat wav;
    const auto input = writeWithJuce ("in.wav", wav, signal (2, 3000), 16);
    const auto output = folder.getChildFile ("out.wav");
    juce::ChildProcess render;
    ASSERT_TRUE (render.start (juce::StringArray { ZINTRA_RENDER_BINARY, input.getFullPathName(), "-o", output.getFullPathName() }));
    render.readAllProcessOutput();
    ASSERT_EQ (render.getExitCode(), 0u);

    // sox prints a warning for any fmt chunk that is not as the format defines it, and its samples
    // must be the file's own.
    const auto raw = folder.getChildFile ("out.f32");
    juce::ChildProcess sox;
    ASSERT_TRUE (sox.start (juce::StringArray { "sox", "-V2", output.getFullPathName(), "-t", "f32", "-e", "floating-point", raw.getFullPathName() }));
    const auto soxSaid = sox.readAllProcessOutput();
    ASSERT_EQ (sox.getExitCode(), 0u) << soxSaid;
    EXPECT_EQ (soxSaid.trim(), "");

    juce::MemoryBlock written, soxSamples;
    ASSERT_TRUE (output.loadFileAsData (written));
    ASSERT_TRUE (raw.loadFileAsData (soxSamples));
    // sox holds samples as 32-bit integers and converts through float, so it keeps each sample
    // to within one float step at full scale.
    const auto ours = dataChunk (written);
    ASSERT_EQ (soxSamples.getSize(), (size_t) 3000 * 2 * 4);
    ASSERT_EQ (ours.getSize(), soxSamples.getSize());
    const auto* a = static_cast<const float*> (ours.getData());
    const auto* b = static_cast<const float*> (soxSamples.getData());
    for (size_t i = 0; i < 3000 * 2; ++i)
        ASSERT_NEAR (a[i], b[i], 1.0 / 8388608.0) << i;
}

TEST_F (RenderedFiles, PastFourGigabytesTheHeaderBecomesRf64)
{
    const auto file = folder.getChildFile ("big.wav");
    const auto audio = signal (2, 1000);
    for (const auto bits : { 16, 32 })
    {
        SCOPED_TRACE (bits);
        {
            WavFileWriter writer (file, 44100.0, 2, bits);
            writer.largestRiffData = 1000; // stands in for 4 GiB
            writer.write (audio, 1000);
            writer.commit();
        }
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        EXPECT_EQ (juce::String::createStringFromData (bytes.getData(), 4), "RF64");

        const auto read = readAudioFile (file);
        ASSERT_EQ (read.samples.getNumSamples(), 1000);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> juceReader (wav.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (juceReader, nullptr);
        ASSERT_EQ (juceReader->lengthInSamples, 1000);
        juce::AudioBuffer<float> viaJuce (2, 1000);
        juceReader->read (&viaJuce, 0, 1000, 0, true, true);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 1000; ++n)
                ASSERT_EQ (read.samples.getSample (c, n), viaJuce.getSample (c, n));
    }
}

TEST_F (RenderedFiles, AnyFailedWriteIsAnErrorThatLeavesNoFileAndTheOldOneUntouched)
{
    juce::WavAudioFormat wav;
    const auto input = writeWithJuce ("in.wav", wav, signal (1, 20000), 16);
    const auto output = folder.getChildFile ("out.wav");

    for (const auto bits : { 16, 24, 32 })
    {
        SCOPED_TRACE (juce::String (bits) + " bits");
        const juce::StringArray arguments { input.getFullPathName(), "--bits", juce::String (bits), "-o", output.getFullPathName() };
        output.deleteFile();
        ASSERT_EQ (renderUnderLimit (arguments, RLIM_INFINITY), 0);
        juce::MemoryBlock complete;
        ASSERT_TRUE (output.loadFileAsData (complete));
        const auto size = (rlim_t) complete.getSize();

        // Limits across the whole file: inside the header, every 5 % of the data, and each of the
        // last bytes, where only the final header update or flush can fail.
        std::vector<rlim_t> limits { 0, 1, 12, 40, 80, 93, 94, 103, 104, 105 };
        for (int percent = 5; percent < 100; percent += 5)
            limits.push_back (size * (rlim_t) percent / 100);
        for (rlim_t back = 1; back <= 8; ++back)
            limits.push_back (size - back);

        ASSERT_TRUE (output.replaceWithText ("an earlier render"));
        for (const auto limit : limits)
        {
            SCOPED_TRACE ("limit " + juce::String ((juce::int64) limit));
            EXPECT_EQ (renderUnderLimit (arguments, limit), 1);
            EXPECT_EQ (output.loadFileAsString(), "an earlier render");
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2); // in.wav, out.wav
        }

        // With exactly room enough, the render succeeds and replaces the old file.
        EXPECT_EQ (renderUnderLimit (arguments, size), 0);
        juce::MemoryBlock again;
        ASSERT_TRUE (output.loadFileAsData (again));
        EXPECT_TRUE (again == complete);
    }
}
