// FLAC through JUCE's own decoder, for JUCE trees that carry it (an upstream checkout); Debian's
// repack drops it, and FlacReader.cpp serves there instead.
#include "tools/render/FlacReader.h"
#include "tools/render/PcmLayout.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>

namespace
{
    // Turns JUCE's random-access reader into front-to-back reads: position is the next frame to
    // hand out and moves only after a successful read. The constructor throws unless it gets a
    // reader, so the other methods use it unchecked.
    class JuceFlacInput : public AudioInput
    {
    public:
        explicit JuceFlacInput (std::unique_ptr<juce::InputStream> stream)
        {
            stream->setPosition (0);
            // release() gives the stream up to JUCE: the reader owns it on success, and `true` has
            // it deleted when no reader can be made.
            reader.reset (juce::FlacAudioFormat().createReaderFor (stream.release(), true));
            if (reader == nullptr || reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
                throw UnreadableAudio ("is not a readable FLAC file");
            if (reader->numChannels != 1 && reader->numChannels != 2)
                throw UnreadableAudio ("has " + std::to_string (reader->numChannels) + " channels; only mono and stereo files are supported");
        }

        int numChannels() const override { return (int) reader->numChannels; }
        double sampleRate() const override { return reader->sampleRate; }
        std::optional<juce::int64> lengthInFrames() const override { return reader->lengthInSamples; }

        int read (float* const* channels, int frames) override
        {
            // Compared in 64 bits before narrowing, as the rest of a long file may not fit an int.
            // With 1000 frames and position 900, a request for 512 gives 100 and the next gives 0,
            // the end.
            const auto count = (int) juce::jmin<juce::int64> (frames, reader->lengthInSamples - position);
            if (count <= 0)
                return 0;
            if (! reader->read (channels, numChannels(), position, count))
                throw UnreadableAudio ("is not a readable FLAC file");
            position += count;
            return count;
        }

    private:
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::int64 position = 0;
    };
}

std::unique_ptr<AudioInput> openFlac (std::unique_ptr<juce::InputStream> stream)
{
    return std::make_unique<JuceFlacInput> (std::move (stream));
}
