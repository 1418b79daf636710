/*
 * Decodes a FLAC stream through libFLAC's callbacks and serves it as blocks of float frames. The
 * constructor reads the metadata, which settles the channels, the rate and the promised length.
 * After that, read() decodes FLAC frames into `pending` until it has enough, then copies from
 * there. The callbacks run inside the decoder's calls and leave failures in member fields; the
 * code that called the decoder turns them into exceptions once it has returned.
 */
#include "tools/render/FlacReader.h"
#include "tools/render/PcmLayout.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // Lets unique_ptr free the decoder through libFLAC's own function, also when the constructor
    // throws halfway.
    struct DecoderDeleter
    {
        void operator() (FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete (d); }
    };

    class FlacInput : public AudioInput
    {
    public:
        FlacInput (std::unique_ptr<juce::InputStream> s, juce::int64 start)
            : stream (std::move (s)), decoder (FLAC__stream_decoder_new())
        {
            if (decoder == nullptr)
                throw std::bad_alloc();
            // Decoding begins at the marker, so anything in front of it is never shown to the
            // decoder.
            if (! stream->setPosition (start))
                throw UnreadableAudio ("cannot be read");
            // A stream that cannot seek is decoded front to back: without the callbacks that seek,
            // tell and measure, the decoder never asks for more.
            const auto seekable = stream->getTotalLength() >= 0;
            // The three go together: libFLAC refuses to start with a seek callback but no tell or
            // length callback.
            const FLAC__StreamDecoderSeekCallback seek = seekable ? onSeek : nullptr;
            const FLAC__StreamDecoderTellCallback tell = seekable ? onTell : nullptr;
            const FLAC__StreamDecoderLengthCallback length = seekable ? onLength : nullptr;
            // The decoder keeps `this` as the context for its callbacks, so the object must stay
            // at the same address from here on.
            if (FLAC__stream_decoder_init_stream (decoder.get(), onRead, seek, tell, length, onEof, onFrame, onMetadata, onError, this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
                throw UnreadableAudio ("cannot be opened as FLAC");
            const auto ok = FLAC__stream_decoder_process_until_end_of_metadata (decoder.get());
            // Comes before the test of `ok`, so that an I/O error is reported as itself and not as
            // a bad FLAC file.
            rethrowReadFailure();
            // Zero channels means that no usable STREAMINFO arrived. Past this point `pending` has
            // at least one entry, which buffered() relies on.
            if (! ok || failed || channels == 0 || rate <= 0.0)
                throw UnreadableAudio ("is not a readable FLAC file");
            if (channels != 1 && channels != 2)
                throw UnreadableAudio ("has " + std::to_string (channels) + " channels; only mono and stereo files are supported");
        }

        int numChannels() const override { return (int) channels; }
        double sampleRate() const override { return rate; }
        std::optional<juce::int64> lengthInFrames() const override
        {
            // A promised count of 0 means the header does not state the length.
            return promised > 0 ? std::optional<juce::int64> ((juce::int64) promised) : std::nullopt;
        }

        int read (float* const* dest, int frames) override
        {
            // FLAC frames seldom match the block asked for, so the surplus waits in `pending`.
            // With FLAC frames of 4096 and requests of 512, one decode serves eight calls. It is a
            // loop because one decoding step may bring too few frames or none.
            while (buffered() < (size_t) frames && ! finished)
                decodeOneFrame();

            // Once the stream has finished, this gives whatever is left over, and then 0 on later
            // calls.
            const auto count = (int) std::min (buffered(), (size_t) frames);
            for (unsigned c = 0; c < channels && count > 0; ++c)
                std::memcpy (dest[c], pending[c].data() + taken, (size_t) count * sizeof (float));
            taken += (size_t) count;
            return count;
        }

    private:
        // The first channel speaks for all of them, since takeFrame appends the same number of
        // samples to each.
        size_t buffered() const { return pending[0].size() - taken; }

        void decodeOneFrame()
        {
            // Drop what has been taken before decoding more, so the buffer stays one block and one
            // FLAC frame long at most.
            for (auto& channel : pending)
                channel.erase (channel.begin(), channel.begin() + (std::ptrdiff_t) taken);
            // `taken` counts from the front of `pending`, so it must be reset together with the
            // erase above.
            taken = 0;

            // onRead, onFrame and onError run within this call, so their results are in the fields
            // when it returns.
            const auto ok = FLAC__stream_decoder_process_single (decoder.get());
            rethrowReadFailure();
            const auto ended = FLAC__stream_decoder_get_state (decoder.get()) == FLAC__STREAM_DECODER_END_OF_STREAM;
            const auto brokenOff = (! ok || failed) && stream->isExhausted(); // a last frame cut by the file's end
            // If the header promises 10000 frames and the input ends after 8192, this is the error
            // given. A reason recorded by takeFrame takes precedence, and without a promised
            // length there is nothing to compare with.
            if ((ended || brokenOff) && promised > 0 && decoded < promised && problem.empty())
                throw UnreadableAudio ("is cut short: its header promises " + std::to_string (promised) + " frames, but only " + std::to_string (decoded) + " are present");
            // An error reported through onError stops the reading here, although libFLAC itself
            // could search for the next good frame and go on, leaving a gap in the audio.
            if (! ok || failed)
                throw UnreadableAudio ("is not a readable FLAC file" + (problem.empty() ? std::string() : ": " + problem));
            finished = ended;
        }

        FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__Frame& frame, const FLAC__int32* const buffer[])
        {
            const auto bits = frame.header.bits_per_sample;
            // The loop below indexes `pending` and `buffer` by the channel count from the header,
            // and the shift for `scale` needs 1 to 32 bits, so a frame that breaks either is
            // refused first.
            if (frame.header.channels != channels || bits == 0 || bits > 32 || frame.header.sample_rate != (unsigned) rate)
                return fail ("its frames change their channels, sample size or rate");
            // Tested before anything is stored. With 5000 promised and 4096 decoded, another block
            // of 4096 would make 8192 and is refused whole.
            if (promised > 0 && decoded + frame.header.blocksize > promised)
                return fail ("it holds more frames than its header promises");

            // The same conversion as a left-justified 32-bit integer times 2^-31: both are exact
            // scalings by a power of two, rounded once to float.
            const auto scale = 1.0 / (double) (1ull << (bits - 1));
            // For 16 bits the scale is 1/32768, so -32768 becomes -1.0 and 16384 becomes 0.5.
            for (unsigned c = 0; c < channels; ++c)
                for (unsigned n = 0; n < frame.header.blocksize; ++n)
                    pending[c].push_back ((float) (buffer[c][n] * scale));
            decoded += frame.header.blocksize;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }

        // Called from within the decoder's C code, so it records the reason instead of throwing.
        // The abort status makes the decoder return, and decodeOneFrame then throws with this
        // text.
        FLAC__StreamDecoderWriteStatus fail (const char* why)
        {
            failed = true;
            problem = why;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        // An input that fails to read (a stream's I/O error) throws; the exception waits here while
        // the decoder, C code, unwinds by returning, and is thrown again once it has.
        void rethrowReadFailure()
        {
            // The exchange empties the field, so a stored exception is thrown only once.
            if (readFailure)
                std::rethrow_exception (std::exchange (readFailure, nullptr));
        }

        static FlacInput& self (void* context) { return *static_cast<FlacInput*> (context); }

        static FLAC__StreamDecoderReadStatus onRead (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* context)
        {
            auto& input = self (context);
            int got = 0;
            try
            {
                // At most 1 MiB is asked for at a time, which keeps the size within int. A shorter
                // read is fine, as the decoder asks again.
                got = input.stream->read (buffer, (int) std::min (*bytes, (size_t) 1 << 20));
            }
            catch (...)
            {
                input.readFailure = std::current_exception();
                *bytes = 0;
                return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
            }
            *bytes = got > 0 ? (size_t) got : 0;
            // A negative count is a read error, while 0 is the end of the input.
            if (got < 0)
                return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
            return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
        }

        static FLAC__StreamDecoderSeekStatus onSeek (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* context)
        {
            // Offsets count from the start of the whole stream, not from the FLAC marker, and so
            // agree with what onTell and onLength report.
            return self (context).stream->setPosition ((juce::int64) offset) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
        }

        static FLAC__StreamDecoderTellStatus onTell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* context)
        {
            *offset = (FLAC__uint64) self (context).stream->getPosition();
            return FLAC__STREAM_DECODER_TELL_STATUS_OK;
        }

        static FLAC__StreamDecoderLengthStatus onLength (const FLAC__StreamDecoder*, FLAC__uint64* length, void* context)
        {
            *length = (FLAC__uint64) self (context).stream->getTotalLength();
            return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
        }

        static FLAC__bool onEof (const FLAC__StreamDecoder*, void* context)
        {
            return self (context).stream->isExhausted();
        }

        static FLAC__StreamDecoderWriteStatus onFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const buffer[], void* context)
        {
            return self (context).takeFrame (*frame, buffer);
        }

        static void onMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* context)
        {
            auto& input = self (context);
            if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
                return;
            const auto& info = metadata->data.stream_info;
            input.channels = info.channels;
            input.rate = info.sample_rate;
            input.promised = info.total_samples;
            // One buffer per channel has to exist before the first audio frame, because takeFrame
            // appends by channel index.
            input.pending.resize (info.channels);
        }

        static void onError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* context)
        {
            // Leaves `problem` empty, so the final message gives no further reason.
            self (context).failed = true;
        }

        std::unique_ptr<juce::InputStream> stream;
        // Declared after `stream` and therefore destroyed before it, so the decoder never outlives
        // the stream its callbacks use.
        std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder;
        unsigned channels = 0;
        double rate = 0.0;
        // `decoded` counts frames as they enter `pending`, not as read() hands them out.
        FLAC__uint64 promised = 0, decoded = 0;
        std::vector<std::vector<float>> pending;
        size_t taken = 0;
        bool finished = false, failed = false;
        std::string problem;
        std::exception_ptr readFailure;
    };
}

std::unique_ptr<AudioInput> openFlac (std::unique_ptr<juce::InputStream> stream, juce::int64 start)
{
    // `start` is the byte position of the "fLaC" marker. The constructor throws on unusable
    // metadata, so a reader that is returned has one or two channels and a positive rate.
    return std::make_unique<FlacInput> (std::move (stream), start);
}
