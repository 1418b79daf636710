#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

// Streams for inputs that are not a regular file opened by name: standard input, pipes, FIFOs and
// devices. The readers tell the two kinds apart by getTotalLength(): -1 means the input can only be
// read front to back.

// An open file descriptor. Each read fills the whole request unless the input ends, as a pipe hands
// out only what its writer has written so far. A regular file (standard input redirected from one)
// seeks and knows its length, counted from where the descriptor stood when it was handed over;
// anything else has no length and cannot seek. A read error throws UnreadableAudio.
class FileDescriptorInputStream : public juce::InputStream
{
public:
    // `owned`: close the descriptor when done with it.
    FileDescriptorInputStream (int fd, bool owned);
    ~FileDescriptorInputStream() override;

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return length >= 0 ? position >= length : ended; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    int read (void* destination, int bytes) override;

private:
    int fd;
    bool owned;
    juce::int64 start = 0, length = -1, position = 0;
    bool ended = false;
};

// A stream that can only go forward (one whose getTotalLength() is -1), made able to step back a
// little: the last bytes it read are kept, so that a format check can look at the first bytes and
// then hand the input on from its start, and setPosition() further on skips ahead by reading. It
// has no length either.
class ForwardInputStream : public juce::InputStream
{
public:
    static constexpr int kept = 4096;

    explicit ForwardInputStream (std::unique_ptr<juce::InputStream> source);

    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return ended && position == pulled; }
    juce::int64 getPosition() override { return position; }
    // Moves back to any of the last `kept` bytes read, or forward by reading; false past the end.
    bool setPosition (juce::int64 newPosition) override;
    int read (void* destination, int bytes) override;

private:
    // Reads from the source until `bytes` have come or it ends; keeps the last of them.
    int pull (juce::uint8* destination, int bytes);

    std::unique_ptr<juce::InputStream> source;
    juce::int64 position = 0, pulled = 0; // where the reader stands; how much the source gave
    bool ended = false;
    std::array<juce::uint8, kept> recent {}; // the byte at offset o is recent[o % kept]
};
