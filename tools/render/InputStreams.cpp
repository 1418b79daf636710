/*
 * Feeds audio bytes to the readers from a raw descriptor or from a stream that can only go
 * forward. The descriptor stream loops until a request is full, and seeks only when it has a
 * length. The forward stream keeps two counters: pulled, the bytes taken from the source, and
 * position, where the caller stands. Reads and forward skips go through pull(), which records the
 * newest bytes in a ring so that position can drop back behind pulled.
 */
#include "tools/render/InputStreams.h"
#include "tools/render/PcmLayout.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

FileDescriptorInputStream::FileDescriptorInputStream (int f, bool o) : fd (f), owned (o)
{
    struct stat info = {};
    // Positions count from where the descriptor stood: a 100-byte file handed over at offset 40
    // has length 60, and setPosition (10) seeks to byte 50.
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && (start = ::lseek (fd, 0, SEEK_CUR)) >= 0)
        length = juce::jmax<juce::int64> (0, (juce::int64) info.st_size - start);
    else
        start = 0;
}

FileDescriptorInputStream::~FileDescriptorInputStream()
{
    if (owned)
        ::close (fd);
}

bool FileDescriptorInputStream::setPosition (juce::int64 newPosition)
{
    if (newPosition == position)
        return true;
    if (length < 0 || newPosition < 0 || ::lseek (fd, (off_t) (start + newPosition), SEEK_SET) < 0)
        return false;
    position = newPosition;
    ended = false;
    return true;
}

int FileDescriptorInputStream::read (void* destination, int bytes)
{
    auto* out = static_cast<char*> (destination);
    int done = 0;
    // Once the end is seen, later reads return 0 without touching the descriptor, until a seek to
    // another position clears the flag.
    while (done < bytes && ! ended)
    {
        const auto got = ::read (fd, out + done, (size_t) (bytes - done));
        if (got > 0)
        {
            done += (int) got;
            continue;
        }
        if (got == 0)
            ended = true;
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
        {
            // A descriptor left non-blocking by whoever started the program: wait for the writer.
            pollfd wait { fd, POLLIN, 0 };
            ::poll (&wait, 1, -1);
        }
        else if (errno != EINTR)
            throw UnreadableAudio ("cannot be read: " + std::string (std::strerror (errno)));
    }
    position += done;
    return done;
}

//==============================================================================
ForwardInputStream::ForwardInputStream (std::unique_ptr<juce::InputStream> s) : source (std::move (s)) {}

bool ForwardInputStream::setPosition (juce::int64 newPosition)
{
    // With 5000 bytes pulled, offset 904 is the oldest still held.
    if (newPosition < 0 || newPosition < pulled - kept)
        return false;
    if (newPosition <= pulled)
    {
        position = newPosition;
        return true;
    }

    // Bytes before pulled have already left the source, so the skip starts there even if the
    // caller had stepped back.
    position = pulled;
    std::array<juce::uint8, 4096> skipped;
    while (position < newPosition)
    {
        const auto step = (int) std::min<juce::int64> ((juce::int64) skipped.size(), newPosition - position);
        const auto got = pull (skipped.data(), step);
        position += got;
        if (got < step)
            return false;
    }
    return true;
}

int ForwardInputStream::read (void* destination, int bytes)
{
    auto* out = static_cast<juce::uint8*> (destination);
    int done = 0;
    for (; done < bytes && position < pulled; ++done, ++position)
        out[done] = recent[(size_t) (position % kept)];
    if (done < bytes)
    {
        const auto got = pull (out + done, bytes - done);
        done += got;
        position += got;
    }
    return done;
}

int ForwardInputStream::pull (juce::uint8* destination, int bytes)
{
    int done = 0;
    while (done < bytes && ! ended)
    {
        const auto got = source->read (destination + done, bytes - done);
        if (got <= 0)
            ended = true;
        else
            done += got;
    }
    // A first read of 5000 bytes stores only those from index 904 on. pulled must still be the
    // count before this read, as it turns an index into a stream offset.
    for (int i = std::max (0, done - kept); i < done; ++i)
        recent[(size_t) ((pulled + i) % kept)] = destination[i];
    pulled += done;
    return done;
}
