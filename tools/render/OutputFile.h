#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include <sys/stat.h>

// Where a render's bytes go, and the promise that nothing already there is harmed.
//
// - "-" is the standard output, written front to back.
// - A destination that exists and is not a regular file (a device, a FIFO, a socket) is written in
//   place as a stream, never replaced.
// - A symbolic link is followed: its target is written, and the link stays.
// - A regular file is built beside its destination in a file with no name (on Linux; elsewhere a
//   short hidden name that a signal handler removes) and takes the destination's place only in
//   commit(), with the permission bits, owner and group of the file it replaces. A file the user
//   could not open for writing is refused. A hard link to the old file keeps the old contents.
// - A path ending in '/', or naming an existing folder, gets the default name inside that folder.
//
// Every failure throws std::runtime_error naming the destination; until commit() succeeds the
// destination is as it was.
class OutputFile
{
public:
    // What the destination is, found without creating or opening anything.
    struct Plan
    {
        juce::String shownName; // the path as given (or the default), for messages and the last line
        juce::String target; // the file written: links followed; "-" for the standard output
        std::optional<struct stat> existing; // what is there now, links followed
        bool toStandardOutput = false;
        bool isStream() const { return toStandardOutput || (existing && ! S_ISREG (existing->st_mode)); }
    };

    // `defaultName` is used when the path names a folder. Throws when the path cannot be written.
    static Plan plan (const juce::String& path, const juce::String& defaultName);

    // Whether the plan's destination is the very file (device and inode) that `input` is.
    static bool isSameFile (const Plan& plan, const struct stat& input);

    explicit OutputFile (const Plan& plan);
    ~OutputFile();

    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;

    // Whether earlier bytes can be rewritten with writeAt(): not for pipes, devices and sockets.
    bool canSeek() const noexcept { return seekable; }

    void write (const void* data, size_t size);
    void writeAt (std::uint64_t offset, const void* data, size_t size);

    // Everything written reaches the destination: synced, and for a regular file, moved into place.
    void commit();

    const juce::String& name() const noexcept { return destination.shownName; }

private:
    [[noreturn]] void fail (const juce::String& what) const;
    void flush();
    void writeAll (const char* data, size_t size);
    void openStream();
    void openTemporary();

    Plan destination;
    int fd = -1;
    bool ownsDescriptor = true;
    bool unnamed = false; // built with O_TMPFILE
    bool seekable = false;
    std::uint64_t start = 0; // where the first byte went, for a seekable standard output
    juce::String temporaryPath; // the hidden name, when the file has one before commit()
    juce::HeapBlock<char> buffer;
    size_t buffered = 0;
};

// Sets up, once at start, what the renderer's outputs need: SIGPIPE ignored (a closed pipe is an
// error to report, not an end), and SIGINT, SIGTERM and SIGHUP removing any named temporary file
// before the process ends with the signal's status.
void installOutputSignalHandling();
