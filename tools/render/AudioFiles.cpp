/*
 * Opens an audio input given as a path, a stream or standard input, and returns a reader that
 * hands out float frames block by block. The openers all end in openAudioStream, which looks for a
 * FLAC marker first and otherwise tries the PCM layouts. The reader chosen there is wrapped so
 * that an UnreadableAudio error gains the input's name, whether it is thrown while opening or
 * during a later read. readAll drains such a reader into one buffer that grows as it goes.
 */
#include "tools/render/AudioFiles.h"
#include "tools/render/FlacReader.h"
#include "tools/render/InputStreams.h"
#include "tools/render/PcmLayout.h"
#include "tools/render/PcmReader.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    std::runtime_error failure (const juce::String& message) { return std::runtime_error (message.toStdString()); }

    // Where a FLAC stream's "fLaC" marker lies: at the start, or after the ID3v2 tags that taggers
    // put in front ("ID3", two version bytes, flags, a 28-bit size in four 7-bit bytes, then that
    // many bytes, and a 10-byte footer when flag 0x10 is set); nothing when the input is not FLAC.
    std::optional<juce::int64> findFlacMarker (juce::InputStream& stream)
    {
        // Where the next marker is expected. Each ID3 tag moves it on, so several tags in a row
        // are skipped.
        juce::int64 position = 0;
        std::array<juce::uint8, 10> header {};
        while (stream.setPosition (position) && stream.read (header.data(), 4) == 4)
        {
            if (std::memcmp (header.data(), "fLaC", 4) == 0)
                return position;
            if (std::memcmp (header.data(), "ID3", 3) != 0 || stream.read (header.data() + 4, 6) != 6)
                break;
            const auto* size = header.data() + 6;
            // A size byte with its top bit set cannot be a 7-bit digit, so this is no ID3v2 tag
            // and the search gives up.
            if (((size[0] | size[1] | size[2] | size[3]) & 0x80) != 0)
                break;
            const auto footer = (header[5] & 0x10) != 0 ? 10 : 0;
            // The first 10 is the tag's own header, which its size leaves out. Size bytes 0, 0, 2,
            // 1 mean 2 * 128 + 1 = 257, so a tag at 0 puts the next look at 267, or at 277 with a
            // footer.
            position += 10 + ((juce::int64) size[0] << 21 | size[1] << 14 | size[2] << 7 | size[3]) + footer;
        }
        return std::nullopt;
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
                // Reader messages are written to follow a name ("is cut short..."), so joining the
                // two gives a whole sentence. Other exceptions pass through unchanged.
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
        // The wrapping has to come before the first read, since both the marker search and the
        // layout parser work on whatever `stream` holds by then.
        if (stream->getTotalLength() < 0)
            stream = std::make_unique<ForwardInputStream> (std::move (stream));

        // The stream is moved away only once a marker is found; otherwise it is still here for
        // readPcmLayout.
        if (const auto flac = findFlacMarker (*stream))
            return std::make_unique<NamedInput> (openFlac (std::move (stream), *flac), name);

        const auto layout = readPcmLayout (*stream);
        if (! layout)
            throw failure (name + " is not a WAV, AIFF or FLAC file that can be read");
        return std::make_unique<NamedInput> (std::make_unique<PcmReader> (std::move (stream), *layout), name);
    }
    catch (const UnreadableAudio& e)
    {
        // Reached by errors thrown while a reader is being built, before there is a NamedInput to
        // name them.
        throw failure (name + " " + e.what());
    }
}

std::unique_ptr<AudioInput> openAudioFile (const juce::File& file)
{
    const auto name = file.getFullPathName();
    // existsAsFile is false for a folder too, so a folder gets this message as well.
    if (! file.existsAsFile())
        throw failure ("cannot read " + name + ": no such file");

    // A FIFO, a pipe or a device is read front to back; opening a FIFO waits for its writer.
    struct stat info = {};
    // If stat fails, control goes on to the ordinary open below, which reports its own error.
    if (::stat (name.toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
    {
        int fd;
        // A signal can interrupt the wait for a FIFO's writer; that is no failure, so the open is
        // tried again.
        while ((fd = ::open (name.toRawUTF8(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR)
        {
        }
        if (fd < 0)
            throw failure ("cannot read " + name + ": " + juce::String (std::strerror (errno)));
        return openAudioStream (std::make_unique<FileDescriptorInputStream> (fd, true), name);
    }

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        throw failure ("cannot read " + name + ": " + stream->getStatus().getErrorMessage());
    return openAudioStream (std::move (stream), name);
}

std::unique_ptr<AudioInput> openAudioInput (const juce::String& pathOrDash)
{
    if (pathOrDash == "-")
        return openAudioStream (std::make_unique<FileDescriptorInputStream> (STDIN_FILENO, false), standardInputName);
    // getChildFile returns an absolute path as it is. A file really called "-" can be reached as
    // "./-".
    return openAudioFile (juce::File::getCurrentWorkingDirectory().getChildFile (pathOrDash));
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
        // The last request shrinks to fit: with maxFrames 5000 the requests are for 4096 and then
        // 904 frames.
        const auto got = input.read (chunk.getArrayOfWritePointers(), (int) juce::jmin<juce::int64> (block, maxFrames - total));
        if (got == 0)
            break;
        // Checked before the casts to int below, because AudioBuffer counts its samples in int.
        if (total + got > std::numeric_limits<int>::max())
            throw failure (name + " is too long to hold in memory");
        // Room for twice what has arrived, so each frame is copied a bounded number of times.
        if (total + got > capacity)
        {
            // With full blocks, the first (4096) makes room for 8192 frames, the second fits, and
            // the third (12288) makes room for 24576.
            capacity = (int) juce::jmin<juce::int64> (std::numeric_limits<int>::max(), 2 * (total + got));
            contents.samples.setSize (input.numChannels(), capacity, true, false, true);
        }
        for (int c = 0; c < input.numChannels(); ++c)
            contents.samples.copyFrom (c, (int) total, chunk, c, 0, got);
        total += got;
        length = (int) total;
    }
    // Cuts the spare room off the reported length; an input with no frames ends up with length 0
    // but keeps its channel count and rate.
    contents.samples.setSize (input.numChannels(), length, true, false, true);
    return contents;
}

AudioFileContents readAudioFile (const juce::File& file)
{
    auto input = openAudioFile (file);
    return readAll (*input, file.getFullPathName());
}
