#include "tools/render/AudioFiles.h"
#include "tools/render/FlacReader.h"
#include "tools/render/PcmLayout.h"
#include "tools/render/PcmReader.h"

#include <cstring>
#include <stdexcept>

namespace
{
    std::runtime_error failure (const juce::String& message) { return std::runtime_error (message.toStdString()); }

    bool looksLikeFlac (juce::InputStream& stream)
    {
        char marker[4] {};
        return stream.setPosition (0) && stream.read (marker, 4) == 4 && std::memcmp (marker, "fLaC", 4) == 0;
    }

    // Inputs that do not know a file's name (every reader's errors) get it here, at the one place
    // that knows it.
    class NamedInput : public AudioInput
    {
    public:
        NamedInput (std::unique_ptr<AudioInput> i, const juce::String& n) : input (std::move (i)), name (n) {}

        int numChannels() const override { return input->numChannels(); }
        double sampleRate() const override { return input->sampleRate(); }
        std::optional<juce::int64> lengthInFrames() const override { return input->lengthInFrames(); }

        int read (float* const* channels, int frames) override
        {
            try
            {
                return input->read (channels, frames);
            }
            catch (const UnreadableAudio& e)
            {
                throw failure (name + " " + e.what());
            }
        }

    private:
        std::unique_ptr<AudioInput> input;
        juce::String name;
    };
}

std::unique_ptr<AudioInput> openAudioStream (std::unique_ptr<juce::InputStream> stream, const juce::String& name)
{
    try
    {
        if (looksLikeFlac (*stream))
            return std::make_unique<NamedInput> (openFlac (std::move (stream)), name);

        const auto layout = readPcmLayout (*stream);
        if (! layout)
            throw failure (name + " is not a WAV, AIFF or FLAC file that can be read");
        return std::make_unique<NamedInput> (std::make_unique<PcmReader> (std::move (stream), *layout), name);
    }
    catch (const UnreadableAudio& e)
    {
        throw failure (name + " " + e.what());
    }
}

std::unique_ptr<AudioInput> openAudioFile (const juce::File& file)
{
    const auto name = file.getFullPathName();
    if (! file.existsAsFile())
        throw failure ("cannot read " + name + ": no such file");
    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        throw failure ("cannot read " + name + ": " + stream->getStatus().getErrorMessage());
    return openAudioStream (std::move (stream), name);
}

AudioFileContents readAll (AudioInput& input, const juce::String& name, juce::int64 maxFrames)
{
    constexpr int block = 4096;
    AudioFileContents contents;
    contents.sampleRate = input.sampleRate();
    contents.samples.setSize (input.numChannels(), 0);

    juce::AudioBuffer<float> chunk (input.numChannels(), block);
    int capacity = 0, length = 0;
    for (juce::int64 total = 0; total < maxFrames;)
    {
        const auto got = input.read (chunk.getArrayOfWritePointers(), (int) juce::jmin<juce::int64> (block, maxFrames - total));
        if (got == 0)
            break;
        if (total + got > std::numeric_limits<int>::max())
            throw failure (name + " is too long to hold in memory");
        // Room for twice what has arrived, so each frame is copied a bounded number of times.
        if (total + got > capacity)
        {
            capacity = (int) juce::jmin<juce::int64> (std::numeric_limits<int>::max(), 2 * (total + got));
            contents.samples.setSize (input.numChannels(), capacity, true, false, true);
        }
        for (int c = 0; c < input.numChannels(); ++c)
            contents.samples.copyFrom (c, (int) total, chunk, c, 0, got);
        total += got;
        length = (int) total;
    }
    contents.samples.setSize (input.numChannels(), length, true, false, true);
    return contents;
}

AudioFileContents readAudioFile (const juce::File& file)
{
    auto input = openAudioFile (file);
    return readAll (*input, file.getFullPathName());
}
