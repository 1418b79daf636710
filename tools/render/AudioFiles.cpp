#include "tools/render/AudioFiles.h"
#include "tools/render/SampleDataStart.h"

#if ! ZINTRA_RENDER_JUCE_FLAC
#include "tools/render/FlacReader.h"
#endif

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <stdexcept>

namespace
{
    std::runtime_error failure (const juce::String& message)
    {
        return std::runtime_error (message.toStdString());
    }

    // The reader would fill the frames missing from a cut-short WAV or AIFF file with silence.
    void checkNotCutShort (const juce::File& file, const juce::AudioFormatReader& reader)
    {
        const auto start = sampleDataStart (file);
        const auto bytesPerFrame = (juce::int64) reader.numChannels * (reader.bitsPerSample / 8);
        if (! start || bytesPerFrame <= 0)
            return;

        const auto present = std::max<juce::int64> (0, (file.getSize() - *start) / bytesPerFrame);
        if (present < reader.lengthInSamples)
            throw failure (file.getFullPathName() + " is cut short: its header promises " + juce::String (reader.lengthInSamples) + " frames, but only " + juce::String (present) + " are present");
    }

    void checkChannelCount (const juce::File& file, int channels)
    {
        if (channels != 1 && channels != 2)
            throw failure (file.getFileName() + " has " + juce::String (channels) + " channels; only mono and stereo files are supported");
    }
}

AudioFileContents readAudioFile (const juce::File& file)
{
    if (! file.existsAsFile())
        throw failure ("cannot read " + file.getFullPathName() + ": no such file");
    if (! file.hasReadAccess())
        throw failure ("cannot read " + file.getFullPathName() + ": permission denied");

#if ! ZINTRA_RENDER_JUCE_FLAC
    if (looksLikeFlac (file))
    {
        auto decoded = decodeFlacFile (file);
        checkChannelCount (file, decoded.samples.getNumChannels());
        return { std::move (decoded.samples), decoded.sampleRate };
    }
#endif

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
#if ZINTRA_RENDER_JUCE_FLAC
    formats.registerFormat (new juce::FlacAudioFormat(), false);
#endif

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        throw failure (file.getFullPathName() + " is not a WAV, AIFF or FLAC file that can be read");

    checkChannelCount (file, (int) reader->numChannels);
    if (reader->sampleRate <= 0.0 || reader->lengthInSamples > std::numeric_limits<int>::max())
        throw failure (file.getFullPathName() + " has an unusable sample rate or length");
    checkNotCutShort (file, *reader);

    AudioFileContents contents;
    contents.sampleRate = reader->sampleRate;
    contents.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&contents.samples, 0, (int) reader->lengthInSamples, 0, true, true))
        throw failure ("could not read the audio data of " + file.getFullPathName());
    return contents;
}

void writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample)
{
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory())
        throw failure ("cannot write " + file.getFullPathName() + ": the folder does not exist");

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            throw failure ("cannot write " + file.getFullPathName() + ": " + "permission denied or disk full");

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> out (std::move (stream));
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (out.get(), sampleRate, (unsigned) samples.getNumChannels(), bitsPerSample, {}, 0));
        if (writer == nullptr)
            throw failure ("cannot write a WAV file with these settings");
        out.release(); // the writer owns the stream now

        if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
            throw failure ("writing " + file.getFullPathName() + " failed (disk full?)");
        if (! writer->flush())
            throw failure ("writing " + file.getFullPathName() + " failed (disk full?)");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        throw failure ("cannot move the finished file into place at " + file.getFullPathName());
}
