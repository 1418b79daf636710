#include "tools/render/FlacReader.h"

#include <FLAC/stream_decoder.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
    struct DecoderState
    {
        std::vector<std::vector<float>> channels;
        double sampleRate = 0.0;
        unsigned bitsPerSample = 0;
        bool failed = false;
    };

    FLAC__StreamDecoderWriteStatus onFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                            const FLAC__int32* const buffer[], void* context)
    {
        auto& state = *static_cast<DecoderState*> (context);
        const auto channelCount = frame->header.channels;
        const auto bits = frame->header.bits_per_sample;
        if (state.channels.empty())
            state.channels.resize (channelCount);
        if (state.channels.size() != channelCount || bits == 0 || bits > 32)
        {
            state.failed = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        const auto scale = 1.0 / (double) (1ull << (bits - 1));
        for (unsigned c = 0; c < channelCount; ++c)
            for (unsigned n = 0; n < frame->header.blocksize; ++n)
                state.channels[c].push_back ((float) (buffer[c][n] * scale));
        state.sampleRate = frame->header.sample_rate;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    void onMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* context)
    {
        auto& state = *static_cast<DecoderState*> (context);
        if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
        {
            state.sampleRate = metadata->data.stream_info.sample_rate;
            state.channels.resize (metadata->data.stream_info.channels);
        }
    }

    void onError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* context)
    {
        static_cast<DecoderState*> (context)->failed = true;
    }

    struct DecoderDeleter
    {
        void operator() (FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete (d); }
    };
}

bool looksLikeFlac (const juce::File& file)
{
    juce::FileInputStream in (file);
    char marker[4] {};
    return in.openedOk() && in.read (marker, 4) == 4 && std::memcmp (marker, "fLaC", 4) == 0;
}

DecodedFlac decodeFlacFile (const juce::File& file)
{
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder (FLAC__stream_decoder_new());
    if (decoder == nullptr)
        throw std::runtime_error ("out of memory starting the FLAC decoder");

    DecoderState state;
    const auto path = file.getFullPathName();
    if (FLAC__stream_decoder_init_file (decoder.get(), path.toRawUTF8(), onFrame, onMetadata, onError, &state) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        throw std::runtime_error ("cannot open " + path.toStdString() + " as FLAC");

    const bool decoded = FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    FLAC__stream_decoder_finish (decoder.get());
    if (! decoded || state.failed || state.channels.empty() || state.sampleRate <= 0.0)
        throw std::runtime_error (path.toStdString() + " is not a readable FLAC file");

    DecodedFlac result;
    result.sampleRate = state.sampleRate;
    const auto frames = (int) state.channels[0].size();
    result.samples.setSize ((int) state.channels.size(), frames);
    for (size_t c = 0; c < state.channels.size(); ++c)
        result.samples.copyFrom ((int) c, 0, state.channels[c].data(), frames);
    return result;
}
