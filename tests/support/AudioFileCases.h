#pragma once

// The audio files the renderer must refuse, each with the words its refusal must contain, and the
// rare ones it must read exactly: the reading tests' tables and the fuzz target's seeds.

#include "support/AudioFileBytes.h"

#include <string>
#include <vector>

namespace testing_support
{
    using namespace audio_bytes;

    inline std::string pcm16Stereo() { return fmt (1, 2, 44100, 16, 4); }

    // Interleaved 16-bit samples that differ from each other, with the floats they read as.
    struct Samples16
    {
        std::vector<int> values;
        std::string bytes; // little-endian
        std::vector<float> read;
    };

    inline Samples16 samples16 (int count)
    {
        Samples16 s;
        for (int i = 0; i < count; ++i)
        {
            const auto v = (i * 7919) % 65536 - 32768;
            s.values.push_back (v);
            s.bytes += le16 ((std::uint16_t) v);
            s.read.push_back ((float) v / 32768.0f);
        }
        return s;
    }

    // A FLAC stream of `frames` stereo frames behind an ID3v2 tag.
    inline std::string taggedFlac (int frames, std::int64_t promised = -1)
    {
        return id3 ("TIT2" + std::string ("\0\0\0\x06\0\0\x03", 7) + "Title") + flac (2, 44100, samples16 (2 * frames).values, promised);
    }

    struct BadFile
    {
        const char* name;
        std::string bytes;
        const char* mentions;
    };

    inline std::vector<BadFile> badAudioFiles()
    {
        const auto second16 = std::string (1000, '\x11'); // 250 frames of stereo 16-bit
        return {
            { "empty.wav", "", "is not a WAV, AIFF or FLAC file" },
            { "text.wav", "not audio at all", "is not a WAV, AIFF or FLAC file" },
            { "three-channels.wav", wav (fmt (1, 3, 44100, 16, 6) + chunk ("data", std::string (60, '\0'))), "has 3 channels; only mono and stereo" },
            // Headers that promise more than the file holds, wherever the file ends.
            { "promises-a-second.wav", wav (pcm16Stereo() + chunk ("data", "", 176400)), "is cut short: its header promises 44100 frames, but only 0 are present" },
            { "promises-20M-frames.wav", wav (pcm16Stereo() + chunk ("data", "", 80000000)), "is cut short: its header promises 20000000 frames, but only 0" },
            { "cut-in-data.wav", wav (pcm16Stereo() + chunk ("data", second16, 176400)), "is cut short: its header promises 44100 frames, but only 250 are present" },
            { "cut-mid-frame.wav", wav (pcm16Stereo() + chunk ("data", second16)).substr (0, 1043), "promises 250 frames, but only 249" },
            { "cut-in-header.wav", wav (pcm16Stereo()).substr (0, 30), "is cut short inside its header" },
            { "no-data.wav", wav (pcm16Stereo()), "has no sample data" },
            { "no-format.wav", wav (chunk ("data", second16)), "has no format chunk" },
            { "two-data-chunks.wav", wav (pcm16Stereo() + chunk ("data", second16) + chunk ("data", second16)), "has two data chunks" },
            { "two-format-chunks.wav", wav (pcm16Stereo() + pcm16Stereo() + chunk ("data", second16)), "has two format chunks" },
            { "zero-sized-frames.wav", wav (fmt (1, 2, 44100, 16, 0) + chunk ("data", second16)), "frames of 0 bytes" },
            { "odd-frames.wav", wav (fmt (1, 2, 44100, 16, 3) + chunk ("data", second16)), "frames of 3 bytes" },
            { "no-rate.wav", wav (fmt (1, 2, 0, 16, 4) + chunk ("data", second16)), "unusable sample rate" },
            { "adpcm.wav", wav (fmt (2, 2, 44100, 4, 4) + chunk ("data", second16)), "cannot be read exactly (format tag 2" },
            { "float-24.wav", wav (fmt (3, 1, 44100, 24, 3) + chunk ("data", second16)), "cannot be read exactly (format tag 3" },
            { "pcm-40-bit.wav", wav (fmt (1, 1, 44100, 40, 5) + chunk ("data", second16)), "cannot be read exactly" },
            { "rf64-negative.wav", wav (chunk ("ds64", le (0, 8) + le (0xfffffffffffff000ull, 8) + le (0, 8) + le32 (0)) + pcm16Stereo() + chunk ("data", second16, 0xffffffff), "RF64"), "impossible size" },
            // Sizes beside the placeholders writers leave are promises like any other.
            { "next-to-sox-size.wav", wav (pcm16Stereo() + chunk ("data", second16, 0x7fffeffc)), "promises 536869887 frames, but only 250 are present" },
            { "riff-size-0-promises-more.wav", wav (pcm16Stereo() + chunk ("data", second16, 176400), "RIFF", 0), "promises 44100 frames, but only 250 are present" },
            // Frames whose size the samples contradict.
            { "16-bit-mono-in-4.wav", wav (fmt (1, 1, 44100, 16, 4) + chunk ("data", second16)), "has frames of 4 bytes, but 1 channel of 16-bit samples needs 2" },
            { "16-bit-stereo-in-6.wav", wav (fmt (1, 2, 44100, 16, 6) + chunk ("data", second16)), "has frames of 6 bytes, but 2 channels of 16-bit samples need 4" },
            { "24-bit-stereo-in-8.wav", wav (fmt (1, 2, 44100, 24, 8) + chunk ("data", second16)), "has frames of 8 bytes, but 2 channels of 24-bit samples need 6" },
            { "8-bit-mono-in-2.wav", wav (fmt (1, 1, 44100, 8, 2) + chunk ("data", second16)), "has frames of 2 bytes, but 1 channel of 8-bit samples needs 1" },
            // AIFF: the frame count is COMM's, the samples SSND's.
            { "sample-size-0.aiff", aiff (comm (1, 100, 0, 44100)), "sample size of 0 bits" },
            { "no-ssnd.aiff", aiff (comm (1, 100, 16, 44100)), "has no sample data" },
            { "no-comm.aiff", aiff (ssnd (second16)), "has no COMM chunk" },
            { "4G-frames.aiff", aiff (comm (1, 0xfffffffcu, 16, 44100) + ssnd (second16)), "promises 4294967292 frames, but only 500" },
            { "ssnd-in-last-bytes.aiff", aiff (comm (2, 44100, 16, 44100)) + "SSND" + be32 (176408), "is cut short" },
            { "two-ssnd.aiff", aiff (comm (2, 250, 16, 44100) + ssnd (second16) + ssnd (second16)), "has two SSND chunks" },
            { "ulaw.aifc", aiff (comm (1, 100, 16, 44100, "ulaw") + ssnd (second16), true), "AIFC compression 'ulaw'" },
            { "fl32-16-bit.aifc", aiff (comm (1, 100, 16, 44100, "fl32") + ssnd (second16), true), "16-bit samples in a 'fl32' file" },
            { "no-rate.aiff", aiff (comm (1, 100, 16, 0) + ssnd (second16)), "unusable sample rate" },
            // FLAC: libFLAC decides, and the count STREAMINFO promises must be met.
            { "broken.flac", "fLaC and then nothing sensible", "FLAC file" },
            { "cut-short-id3.flac", taggedFlac (32, 48), "is cut short: its header promises 48 frames, but only 32 are present" },
        };
    }

    struct GoodFile
    {
        const char* name;
        std::string bytes;
        int channels;
        std::vector<float> firstFrames; // interleaved
        bool lengthWritten = true; // false: a placeholder, unknown until a stream ends
    };

    // Rare formats read exactly. 12 bits in 16 and 20 in 24 are stored left-justified: the whole
    // container is the sample. Placeholders for the length, as writers leave them when they cannot
    // go back, mean every whole frame to the end of the file.
    inline std::vector<GoodFile> goodAudioFiles()
    {
        const float q15 = 1.0f / 32768.0f, q23 = 1.0f / 8388608.0f;
        const auto three = samples16 (6), thousand = samples16 (2000), forty = samples16 (80);
        const auto q23s = [&] (std::initializer_list<int> values) {
            std::vector<float> v;
            for (const auto x : values)
                v.push_back ((float) x * q23);
            return v;
        };
        const auto zeroedDs64 = chunk ("ds64", std::string (28, '\0'));
        const auto unwrittenDs64 = chunk ("ds64", le (~0ull, 8) + le (~0ull, 8) + le (~0ull, 8) + le32 (0));
        const std::string halfFrame ("\x01\x02", 2);
        return {
            { "12-in-16.wav", wav (fmt (1, 1, 8000, 12, 2) + chunk ("data", le16 (0x7ff0) + le16 (0x8010))), 1, { 0x7ff0 * q15, -0x7ff0 * q15 } },
            { "20-in-24.wav", wav (fmt (1, 2, 8000, 20, 6) + chunk ("data", le (0x123450, 3) + le (0xfffff0, 3))), 2, { 0x123450 * q23, -16 * q23 } },
            { "24-in-32.wav", wav (fmtExtensible (1, 1, 8000, 32, 24) + chunk ("data", le32 (0x40000000))), 1, { 0.5f } },
            { "unsigned-8.wav", wav (fmt (1, 1, 8000, 8, 1) + chunk ("data", std::string ("\x00\x80\xff", 3))), 1, { -1.0f, 0.0f, 127.0f / 128.0f } },
            { "float-64.wav", wav (fmt (3, 1, 8000, 64, 8) + chunk ("data", le (0x3fd5555555555555ull, 8))), 1, { (float) (1.0 / 3.0) } },
            { "32-bit.aiff", aiff (comm (1, 1, 32, 8000) + ssnd (be32 (0x80000000))), 1, { -1.0f } },
            { "12-bit.aiff", aiff (comm (1, 1, 12, 8000) + ssnd (be16 (0x7ff0))), 1, { 0x7ff0 * q15 } },
            { "sowt.aifc", aiff (comm (1, 1, 16, 8000, "sowt") + ssnd (le16 (0x4000)), true), 1, { 0.5f } },
            { "fl32.aifc", aiff (comm (1, 1, 32, 8000, "fl32") + ssnd (be32 (0xbe800000)), true), 1, { -0.25f } },
            { "chunk-after-data.wav", wav (pcm16Stereo() + chunk ("data", le16 (1) + le16 (2)) + chunk ("LIST", "abc")), 2, { q15, 2 * q15 } },
            { "partial-last-frame.wav", wav (pcm16Stereo() + chunk ("data", le16 (5) + le16 (6) + le16 (7))), 2, { 5 * q15, 6 * q15 } },
            // A header for no frames is also what a recorder writes before its first: a stream
            // holding one may go on with samples.
            { "no-frames.wav", wav (pcm16Stereo() + chunk ("data", "")), 2, {}, false },
            { "no-frames.aiff", aiff (comm (2, 0, 16, 8000)), 2, {} },
            { "no-frames-then-list.wav", wav (pcm16Stereo() + chunk ("data", "") + chunk ("LIST", "abcd")), 2, {} },
            // Length not written: ffmpeg's RIFF and RF64 to a pipe, an RF64 without ds64, sox's
            // sizes (0x7ffff000 in whole frames), a recorder that stopped before its header was done.
            { "riff-unwritten.wav", wav (pcm16Stereo() + chunk ("data", three.bytes + halfFrame, 0xffffffff), "RIFF", 0xffffffff), 2, three.read, false },
            { "rf64-unwritten.wav", wav (unwrittenDs64 + pcm16Stereo() + chunk ("data", three.bytes + halfFrame, 0xffffffff), "RF64", 0xffffffff), 2, three.read, false },
            { "rf64-zeroed-ds64.wav", wav (zeroedDs64 + pcm16Stereo() + chunk ("data", three.bytes, 0xffffffff), "RF64", 0xffffffff), 2, three.read, false },
            { "rf64-without-ds64.wav", wav (pcm16Stereo() + chunk ("data", three.bytes, 0xffffffff), "RF64"), 2, three.read, false },
            { "sox-16.wav", wav (pcm16Stereo() + chunk ("data", three.bytes + halfFrame, 0x7ffff000), "RIFF", 0x7ffff024), 2, three.read, false },
            { "sox-24-mono.wav", wav (fmt (1, 1, 8000, 24, 3) + chunk ("data", le (0x123456, 3) + le (0xfedcba, 3), 0x7fffefff), "RIFF", 0x7ffff023), 1, q23s ({ 0x123456, 0xfedcba - 0x1000000 }), false },
            { "recorder-stopped.wav", wav (pcm16Stereo() + chunk ("data", thousand.bytes, 0), "RIFF", 0), 2, thousand.read, false },
            // FLAC behind ID3v2 tags, one with a footer and longer than a stream keeps to look back on.
            { "id3.flac", taggedFlac (40), 2, forty.read },
            { "no-frames-length-unknown.flac", flac (1, 8000, {}, 0), 1, {}, false },
            { "id3-footer.flac", id3 (std::string (5000, '\0'), true) + flac (2, 44100, forty.values), 2, forty.read },
        };
    }
}
