// Writes the audio-file fuzz target's seeds into the directory given as the argument: a good file
// of each format, each rare one the renderer reads (placeholder lengths and tagged FLAC among them),
// and each kind of file it refuses. fuzz/audio-corpus holds its output
// (beside found-*, the inputs the fuzzer found faults with); run it again when the reader changes.

#include "support/AudioFileCases.h"
#include "SeedFiles.h"
#include "tools/render/WavFileWriter.h"

#include <FLAC/stream_encoder.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <iostream>
#include <vector>

namespace
{
    juce::AudioBuffer<float> tone (int channels, int frames)
    {
        juce::AudioBuffer<float> b (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < frames; ++n)
                b.setSample (c, n, 0.5f * std::sin (0.05f * (float) n * (float) (c + 1)));
        return b;
    }

    std::string juceWritten (juce::AudioFormat& format, int channels, int bits)
    {
        juce::MemoryBlock bytes;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 44100.0, (unsigned) channels, bits, {}, 0));
            writer->writeFromAudioSampleBuffer (tone (channels, 300), 0, 300);
        }
        return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    std::string flac (int channels, int frames, bool silent)
    {
        const auto file = juce::File::createTempFile ("flac");
        auto* encoder = FLAC__stream_encoder_new();
        FLAC__stream_encoder_set_channels (encoder, (unsigned) channels);
        FLAC__stream_encoder_set_bits_per_sample (encoder, 16);
        FLAC__stream_encoder_set_sample_rate (encoder, 44100);
        FLAC__stream_encoder_init_file (encoder, file.getFullPathName().toRawUTF8(), nullptr, nullptr);
        std::vector<FLAC__int32> interleaved;
        for (int n = 0; n < frames; ++n)
            for (int c = 0; c < channels; ++c)
                interleaved.push_back (silent ? 0 : (FLAC__int32) (10000 * std::sin (0.05 * n * (c + 1))));
        FLAC__stream_encoder_process_interleaved (encoder, interleaved.data(), (unsigned) frames);
        FLAC__stream_encoder_finish (encoder);
        FLAC__stream_encoder_delete (encoder);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        file.deleteFile();
        return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    std::string rf64()
    {
        const auto file = juce::File::createTempFile ("wav");
        {
            WavFileWriter writer (file, 44100.0, 2, 16);
            writer.largestRiffData = 0;
            writer.write (tone (2, 100), 100);
            writer.commit();
        }
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        file.deleteFile();
        return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& bad : testing_support::badAudioFiles())
        files.push_back ({ std::string ("bad-") + bad.name, bad.bytes });
    for (const auto& good : testing_support::goodAudioFiles())
        files.push_back ({ std::string ("rare-") + good.name, good.bytes });

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    files.push_back ({ "good-16.wav", juceWritten (wav, 2, 16) });
    files.push_back ({ "good-float.wav", juceWritten (wav, 1, 32) });
    files.push_back ({ "good-24.aiff", juceWritten (aiff, 2, 24) });
    files.push_back ({ "good-rf64.wav", rf64() });
    const auto good = flac (2, 3000, false);
    files.push_back ({ "good.flac", good });
    files.push_back ({ "cut-short.flac", good.substr (0, good.size() / 2) });
    auto promisesMore = good;
    promisesMore[21] = (char) (promisesMore[21] | 0x01);
    files.push_back ({ "promises-more.flac", promisesMore });
    // STREAMINFO's 36-bit total, from the low nibble of byte 21, left 0 by an encoder that could not
    // go back: read to the end. And the same file behind an ID3v2 tag, with a footer.
    auto lengthUnknown = good;
    lengthUnknown[21] = (char) (lengthUnknown[21] & 0xf0);
    std::fill (lengthUnknown.begin() + 22, lengthUnknown.begin() + 26, '\0');
    files.push_back ({ "length-unknown.flac", lengthUnknown });
    files.push_back ({ "id3-footer.flac", testing_support::audio_bytes::id3 ("TXXX", true) + good });
    files.push_back ({ "long-silence.flac", flac (1, 2000000, true) });

    Seeds seeds;
    for (const auto& [name, bytes] : files)
        seeds.push_back ({ name, juce::MemoryBlock (bytes.data(), bytes.size()) });
    return writeSeedFiles (argc, argv, seeds);
}
