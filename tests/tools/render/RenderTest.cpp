/*
 * Checks the renderer both in-process and as a command: what readAudioFile returns or throws, what
 * renderOffline does to a buffer, and which exit status, message and files a run of the command
 * gives. The RenderFiles tests synthesise their audio, write it with JUCE's or libFLAC's encoders
 * into the fixture's own folder, then read or render it back. Damaged inputs are made from good
 * files by cutting them or changing header bytes. The demo material is tested without a folder,
 * since it is computed in memory.
 */
#include "tools/render/AudioFiles.h"
#include "tools/render/DemoMaterial.h"
#include "tools/render/OfflineRender.h"
#include "RenderFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <FLAC/stream_encoder.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace testing_support;

namespace
{
    class RenderFiles : public RenderFolder
    {
    protected:
        // A copy of the file's first bytes, as a download or copy broken off would leave it.
        juce::File cutShort (const juce::File& file, size_t bytes)
        {
            juce::MemoryBlock data;
            EXPECT_TRUE (file.loadFileAsData (data));
            // The smaller size wins because setSize with a larger one would grow the block, adding
            // bytes the file never held.
            data.setSize (std::min (bytes, data.getSize()));
            const auto cut = folder.getChildFile ("cut-" + file.getFileName());
            EXPECT_TRUE (cut.replaceWithData (data.getData(), data.getSize()));
            return cut;
        }

        // libFLAC takes its settings only before the init call, and finish must come before
        // delete: it flushes the last block and goes back to write the final frame total into
        // STREAMINFO.
        juce::File writeFlac (const juce::String& name, const juce::AudioBuffer<float>& b, unsigned rate)
        {
            auto file = folder.getChildFile (name);
            auto* encoder = FLAC__stream_encoder_new();
            FLAC__stream_encoder_set_channels (encoder, (unsigned) b.getNumChannels());
            FLAC__stream_encoder_set_bits_per_sample (encoder, 16);
            FLAC__stream_encoder_set_sample_rate (encoder, rate);
            EXPECT_EQ (FLAC__stream_encoder_init_file (encoder, file.getFullPathName().toRawUTF8(), nullptr, nullptr),
                       FLAC__STREAM_ENCODER_INIT_STATUS_OK);
            std::vector<FLAC__int32> interleaved;
            // Frames are the outer loop because the encoder wants them interleaved: for stereo,
            // left 0, right 0, left 1, right 1.
            for (int n = 0; n < b.getNumSamples(); ++n)
                for (int c = 0; c < b.getNumChannels(); ++c)
                    interleaved.push_back ((FLAC__int32) std::lround (b.getSample (c, n) * 32767.0f));
            // The count is in frames, not values: 3000 for a stereo buffer whose vector holds
            // 6000.
            FLAC__stream_encoder_process_interleaved (encoder, interleaved.data(), (unsigned) b.getNumSamples());
            FLAC__stream_encoder_finish (encoder);
            FLAC__stream_encoder_delete (encoder);
            return file;
        }
    };
}

TEST_F (RenderFiles, ReadsWavAiffAndFlacAtTheirOwnRateAndChannels)
{
    const auto stereo = signal (2, 3000);
    const auto mono = signal (1, 2000);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    const auto w = readAudioFile (writeWithJuce ("a.wav", wav, stereo, 32));
    EXPECT_EQ (w.sampleRate, 44100.0);
    ASSERT_EQ (w.samples.getNumChannels(), 2);
    ASSERT_EQ (w.samples.getNumSamples(), 3000);
    // Exact equality holds because JUCE stores 32-bit WAV samples as floats; the 24-bit and FLAC
    // checks below need a tolerance for rounding to integers.
    EXPECT_EQ (w.samples.getSample (1, 1234), stereo.getSample (1, 1234));

    const auto a = readAudioFile (writeWithJuce ("a.aiff", aiff, mono, 24));
    ASSERT_EQ (a.samples.getNumChannels(), 1);
    EXPECT_NEAR (a.samples.getSample (0, 777), mono.getSample (0, 777), 1e-6f);

    const auto f = readAudioFile (writeFlac ("a.flac", stereo, 22050));
    EXPECT_EQ (f.sampleRate, 22050.0);
    ASSERT_EQ (f.samples.getNumChannels(), 2);
    ASSERT_EQ (f.samples.getNumSamples(), 3000);
    // Frame 2999 is the last one, so this also covers the final, partly filled FLAC block. The
    // tolerance is one 16-bit step.
    EXPECT_NEAR (f.samples.getSample (0, 2999), stereo.getSample (0, 2999), 1.0f / 32767.0f);
}

TEST_F (RenderFiles, FlacMustDecodeToTheLengthItsStreamInfoPromises)
{
    const auto flac = writeFlac ("whole.flac", signal (2, 20000), 44100);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (flac.loadFileAsData (bytes));
    ASSERT_EQ (readAudioFile (flac).samples.getNumSamples(), 20000);

    // STREAMINFO's 36-bit total starts in the low nibble of the file's byte 21.
    auto promiseMore = bytes, promiseLess = bytes;
    // Bit 0 of that nibble is worth 2^32 frames, so the promise becomes 4294967296 + 20000 =
    // 4294987296, which a 32-bit count could not hold.
    static_cast<juce::uint8*> (promiseMore.getData())[21] |= 0x01;
    // Byte 25 is the lowest of the total. 20000 is 0x4E20, so changing 0x20 to 0x10 promises 19984
    // frames, 16 fewer than the stream decodes to.
    static_cast<juce::uint8*> (promiseLess.getData())[25] = 0x10;
    const std::pair<juce::MemoryBlock, const char*> cases[] {
        { juce::MemoryBlock (bytes.getData(), bytes.getSize() / 2), "is cut short: its header promises 20000 frames, but only" },
        { promiseMore, "is cut short: its header promises 4294987296 frames, but only 20000" },
        { promiseLess, "holds more frames than its header promises" },
    };
    for (const auto& [data, mentions] : cases)
    {
        const auto file = folder.getChildFile ("changed.flac");
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        try
        {
            readAudioFile (file);
            ADD_FAILURE() << "no error for " << mentions;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_TRUE (juce::String (e.what()).contains (mentions)) << e.what();
        }
    }
}

TEST_F (RenderFiles, RenderingEqualsTheProcessorRunBlockByBlock)
{
    auto rendered = signal (2, 5000);
    // The copy must be taken before renderOffline, which overwrites its buffer with the result.
    juce::AudioBuffer<float> expected (rendered);
    const std::array<std::optional<float>, 6> settings { -0.3f, 8.0f, 6.0f, 0.7f, 12.0f, 0.8f };
    renderOffline (rendered, 44100.0, settings, 300);

    AudioPluginAudioProcessor processor;
    // The values, rate and block size must match those given to renderOffline, or the exact
    // comparison at the end fails.
    setAllParameters (processor, { -0.3f, 8.0f, 6.0f, 0.7f, 12.0f, 0.8f });
    processor.prepareToPlay (44100.0, 300);
    juce::MidiBuffer midi;
    for (int start = 0; start < 5000; start += 300)
    {
        // This buffer refers to the samples of `expected`, so processBlock changes them in place.
        // The last block starts at 4800 and has only 200 frames.
        juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, start, juce::jmin (300, 5000 - start));
        processor.processBlock (block, midi);
    }

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 5000; ++n)
            ASSERT_EQ (rendered.getSample (c, n), expected.getSample (c, n)) << c << " " << n;
}

TEST_F (RenderFiles, TheCommandWritesAFloatWavAndFailsWithoutLeavingAFile)
{
    juce::WavAudioFormat wav;
    const auto input = writeWithJuce ("in.wav", wav, signal (1, 4410), 16);
    const auto output = folder.getChildFile ("out.wav");

    juce::String printed;
    ASSERT_EQ (runRender ({ input.getFullPathName(), "--dry-wet", "1", "-o", output.getFullPathName() }, printed), 0) << printed;
    EXPECT_TRUE (printed.trim().endsWith (output.getFullPathName()));
    const auto result = readAudioFile (output);
    EXPECT_EQ (result.samples.getNumChannels(), 1);
    EXPECT_EQ (result.samples.getNumSamples(), 4410);
    // Opened with JUCE's reader as well, to see how the samples are stored: with no --bits given,
    // the output is 32-bit float.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (output.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->bitsPerSample, 32u);

    const auto notWritten = folder.getChildFile ("never.wav");
    // Bad arguments exit with 2, while inputs or outputs that fail exit with 1. Three of the
    // failing runs share one output name, so a single check afterwards covers them.
    EXPECT_EQ (runRender ({ input.getFullPathName(), "--detune", "3", "-o", notWritten.getFullPathName() }, printed), 2);
    EXPECT_TRUE (printed.contains ("--detune must be from -1 to 1")) << printed;
    EXPECT_EQ (runRender ({ folder.getChildFile ("missing.wav").getFullPathName(), "-o", notWritten.getFullPathName() }, printed), 1);
    EXPECT_TRUE (printed.contains ("no such file")) << printed;
    EXPECT_EQ (runRender ({ input.getFullPathName(), "-o", folder.getChildFile ("no/such/folder/x.wav").getFullPathName() }, printed), 1);
    // The whole input has 4410 frames of 2 bytes, 8820 bytes of samples, so 1000 bytes keep the
    // header but lose most of the data.
    const auto cut = cutShort (input, 1000);
    EXPECT_EQ (runRender ({ cut.getFullPathName(), "-o", notWritten.getFullPathName() }, printed), 1);
    EXPECT_TRUE (printed.contains ("is cut short")) << printed;
    // Removed so that the file counts below see only the input and the good output.
    EXPECT_TRUE (cut.deleteFile());
    EXPECT_FALSE (notWritten.exists());
    // Only the input and the one good output: no partial or temporary files from the failed runs.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*", juce::File::FollowSymlinks::no).size(), 2);
    // Without ignoreHiddenFiles, a temporary file with a leading dot would be counted too.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 2);
}

TEST (DemoMaterial, IsStereoMusicJustBelowFullScale)
{
    const auto demo = makeDemoMaterial (48000.0, 4.0);
    EXPECT_EQ (demo.getNumChannels(), 2);
    EXPECT_EQ (demo.getNumSamples(), 192000);
    // The peak is taken over both channels; the RMS check after it rules out near silence with a
    // lone peak.
    EXPECT_NEAR (demo.getMagnitude (0, demo.getNumSamples()), 0.92f, 1e-4f);
    EXPECT_GT (demo.getRMSLevel (0, 0, demo.getNumSamples()), 0.05f);
    EXPECT_EQ (demo.getSample (0, 0), 0.0f);
}
