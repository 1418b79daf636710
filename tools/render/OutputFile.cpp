#include "tools/render/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    constexpr size_t bufferSize = 1 << 16;
    constexpr int maximumLinks = 40; // as the kernel allows in one path

    juce::String errorText (int error) { return std::strerror (error); }

    [[noreturn]] void refuse (const juce::String& shownName, const juce::String& what)
    {
        throw std::runtime_error (("cannot write " + shownName + ": " + what).toStdString());
    }

    std::string folderOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        if (slash == std::string::npos)
            return ".";
        return slash == 0 ? "/" : path.substr (0, slash);
    }

    struct Resolved
    {
        std::string path;
        std::optional<struct stat> existing;
    };

    // Follows symbolic links to the file they name, which need not exist yet.
    Resolved followLinks (std::string path, const juce::String& shownName)
    {
        for (int i = 0; i < maximumLinks; ++i)
        {
            struct stat info
            {};
            if (::lstat (path.c_str(), &info) != 0)
            {
                if (errno == ENOENT)
                    return { path, std::nullopt };
                refuse (shownName, errorText (errno));
            }
            if (! S_ISLNK (info.st_mode))
                return { path, info };

            std::string target (PATH_MAX, '\0');
            const auto length = ::readlink (path.c_str(), target.data(), target.size());
            if (length < 0)
                refuse (shownName, errorText (errno));
            target.resize ((size_t) length);
            path = target.front() == '/' ? target : folderOf (path) + "/" + target;
        }
        refuse (shownName, errorText (ELOOP));
    }

    // The one named temporary file that a signal must remove, if any. The path is written before
    // the flag is raised and the flag lowered before the path changes, so the handler never reads a
    // half-written path.
    char pendingPath[PATH_MAX + 1];
    volatile std::sig_atomic_t hasPendingPath = 0;

    void setPending (const std::string& path)
    {
        hasPendingPath = 0;
        std::atomic_signal_fence (std::memory_order_seq_cst);
        std::strncpy (pendingPath, path.c_str(), PATH_MAX);
        pendingPath[PATH_MAX] = '\0';
        std::atomic_signal_fence (std::memory_order_seq_cst);
        hasPendingPath = 1;
    }

    void clearPending()
    {
        hasPendingPath = 0;
        std::atomic_signal_fence (std::memory_order_seq_cst);
    }

    extern "C" void removePendingAndEnd (int signal)
    {
        if (hasPendingPath != 0)
            ::unlink (pendingPath);
        // The handler was reset to the default, so this ends the process with the signal's status
        // as soon as the handler returns.
        ::raise (signal);
    }

    std::string randomHiddenName (const std::string& folder)
    {
        static std::minstd_rand generator (std::random_device {}());
        static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::string name = folder + "/.zintra-";
        for (int i = 0; i < 8; ++i)
            name += letters[generator() % (sizeof (letters) - 1)];
        return name;
    }

    mode_t currentUmask()
    {
        const auto mask = ::umask (0);
        ::umask (mask);
        return mask;
    }
}

void installOutputSignalHandling()
{
    std::signal (SIGPIPE, SIG_IGN);
    struct sigaction action
    {};
    action.sa_handler = removePendingAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset (&action.sa_mask);
    for (const auto signal : { SIGINT, SIGTERM, SIGHUP })
        ::sigaction (signal, &action, nullptr);
}

OutputFile::Plan OutputFile::plan (const juce::String& path, const juce::String& defaultName)
{
    Plan p;
    if (path == "-")
    {
        p.shownName = p.target = "-";
        p.toStandardOutput = true;
        struct stat info
        {};
        if (::fstat (STDOUT_FILENO, &info) != 0)
            refuse ("the standard output", errorText (errno));
        p.existing = info;
        return p;
    }

    p.shownName = juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName();

    // A folder, named as one or not, gets the default name inside it.
    if (path.endsWith ("/"))
    {
        struct stat folder
        {};
        if (::stat (path.toRawUTF8(), &folder) != 0 || ! S_ISDIR (folder.st_mode))
            refuse (p.shownName + "/", "no such folder");
    }
    const auto withoutSlash = path.trimCharactersAtEnd ("/");
    auto resolved = followLinks (withoutSlash.isEmpty() ? std::string ("/") : withoutSlash.toStdString(), p.shownName);
    if (resolved.existing && S_ISDIR (resolved.existing->st_mode))
    {
        p.shownName = juce::File (p.shownName).getChildFile (defaultName).getFullPathName();
        resolved = followLinks (resolved.path + "/" + defaultName.toStdString(), p.shownName);
        if (resolved.existing && S_ISDIR (resolved.existing->st_mode))
            refuse (p.shownName, "it is a folder");
    }

    if (! resolved.existing)
    {
        struct stat folder
        {};
        if (::stat (folderOf (resolved.path).c_str(), &folder) != 0 || ! S_ISDIR (folder.st_mode))
            refuse (p.shownName, "the folder does not exist");
    }
    else if (S_ISREG (resolved.existing->st_mode))
    {
        // Refused exactly when open(2) would refuse to write the file itself.
        const auto fd = ::open (resolved.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            refuse (p.shownName, errorText (errno));
        ::close (fd);
    }

    p.target = resolved.path;
    p.existing = resolved.existing;
    return p;
}

bool OutputFile::isSameFile (const Plan& plan, const struct stat& input)
{
    return plan.existing && plan.existing->st_dev == input.st_dev && plan.existing->st_ino == input.st_ino;
}

OutputFile::OutputFile (const Plan& p) : destination (p), buffer (bufferSize)
{
    if (destination.isStream())
        openStream();
    else
        openTemporary();
}

OutputFile::~OutputFile()
{
    if (fd >= 0 && ownsDescriptor)
        ::close (fd);
    if (temporaryPath.isNotEmpty())
    {
        ::unlink (temporaryPath.toRawUTF8());
        clearPending();
    }
}

void OutputFile::fail (const juce::String& what) const
{
    refuse (destination.shownName, what);
}

void OutputFile::openStream()
{
    if (destination.toStandardOutput)
    {
        // The WAV goes to a copy of the standard output; whatever else the process prints to the
        // standard output from here on goes to the standard error, so it cannot get into the audio.
        fd = ::fcntl (STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        if (fd < 0)
            fail (errorText (errno));
        ::dup2 (STDERR_FILENO, STDOUT_FILENO);

        const auto position = ::lseek (fd, 0, SEEK_CUR);
        seekable = S_ISREG (destination.existing->st_mode) && (::fcntl (fd, F_GETFL) & O_APPEND) == 0 && position >= 0;
        start = seekable ? (std::uint64_t) position : 0;
        return;
    }

    if (S_ISSOCK (destination.existing->st_mode))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (destination.target.getNumBytesAsUTF8() >= sizeof (address.sun_path))
            fail ("the socket's path is too long to connect to");
        std::strcpy (address.sun_path, destination.target.toRawUTF8());
        fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
            fail (errorText (errno));
        return;
    }

    // Devices and FIFOs are written where they are: never created, truncated or replaced.
    fd = ::open (destination.target.toRawUTF8(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fail (errorText (errno));
}

void OutputFile::openTemporary()
{
    const auto folder = folderOf (destination.target.toStdString());
    seekable = true;

#if defined(O_TMPFILE)
    // A file with no name cannot outlive the process, however it ends. Linking it into place later
    // goes through /proc.
    if (::access ("/proc/self/fd", X_OK) == 0)
    {
        fd = ::open (folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            unnamed = true;
            return;
        }
    }
#endif

    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        const auto path = randomHiddenName (folder);
        setPending (path);
        fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            temporaryPath = path;
        else if (errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        const auto error = errno;
        clearPending();
        fail (errorText (error));
    }
}

void OutputFile::writeAll (const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail (errno == EPIPE ? juce::String ("the reading end of the pipe was closed") : errorText (errno));
        if (written == 0)
            fail ("the disk is full or failed");
        data += written;
        size -= (size_t) written;
    }
}

void OutputFile::flush()
{
    const auto count = buffered;
    buffered = 0;
    writeAll (buffer.get(), count);
}

void OutputFile::write (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    if (buffered + size > bufferSize)
        flush();
    if (size >= bufferSize)
        return writeAll (bytes, size);
    std::memcpy (buffer.get() + buffered, bytes, size);
    buffered += size;
}

void OutputFile::writeAt (std::uint64_t offset, const void* data, size_t size)
{
    jassert (seekable);
    flush();
    const auto* bytes = static_cast<const char*> (data);
    auto position = (off_t) (start + offset);
    while (size > 0)
    {
        const auto written = ::pwrite (fd, bytes, size, position);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail (written < 0 ? errorText (errno) : juce::String ("the disk is full or failed"));
        bytes += written;
        position += written;
        size -= (size_t) written;
    }
}

void OutputFile::commit()
{
    flush();

    if (destination.isStream())
    {
        // Devices and pipes have nothing to sync; a regular file behind the standard output does.
        if (seekable && ::fsync (fd) != 0)
            fail (errorText (errno));
        const auto closed = ::close (fd);
        fd = -1;
        if (closed != 0 && errno != EINTR)
            fail (errorText (errno));
        return;
    }

    // The permission bits, owner and group of the file being replaced; a new file's come from the
    // umask, as the file would have had if created directly. Where the owner cannot be kept, the
    // set-user and set-group bits are dropped, as cp does.
    auto mode = (mode_t) (0666 & ~currentUmask());
    if (destination.existing)
    {
        mode = destination.existing->st_mode & 07777;
        const auto& old = *destination.existing;
        struct stat now
        {};
        if (::fstat (fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown (fd, old.st_uid, old.st_gid) != 0)
            mode &= ~(mode_t) (S_ISUID | S_ISGID);
    }
    if (::fchmod (fd, mode) != 0 || ::fsync (fd) != 0)
        fail (errorText (errno));

    const auto target = destination.target.toStdString();
    const auto folder = folderOf (target);

#if defined(O_TMPFILE)
    if (unnamed)
    {
        const auto self = "/proc/self/fd/" + std::to_string (fd);
        // A new file is linked straight into place; an existing one is replaced in one step by a
        // rename from a hidden name, which a signal in between removes.
        bool placed = false;
        if (! destination.existing)
        {
            placed = ::linkat (AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
            if (! placed && errno != EEXIST)
                fail ("the finished file could not be linked into place (" + errorText (errno) + ")");
        }
        for (int attempt = 0; ! placed && attempt < 100; ++attempt)
        {
            const auto path = randomHiddenName (folder);
            setPending (path);
            if (::linkat (AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
            {
                if (errno == EEXIST)
                    continue;
                const auto error = errno;
                clearPending();
                fail ("the finished file could not be linked into place (" + errorText (error) + ")");
            }
            temporaryPath = path;
            break;
        }
        if (! placed && temporaryPath.isEmpty())
            fail ("no free temporary name in the folder");
    }
#endif

    if (temporaryPath.isNotEmpty())
    {
        // rename() replaces the destination in one step: readers see the old file or the new one.
        if (::rename (temporaryPath.toRawUTF8(), target.c_str()) != 0)
            fail ("the finished file could not be moved into place (" + errorText (errno) + ")");
        clearPending();
        temporaryPath.clear();
    }

    const auto closed = ::close (fd);
    fd = -1;
    if (closed != 0 && errno != EINTR)
        fail (errorText (errno));

    // The folder's entry reaches the disk too, so the rename survives a crash.
    const auto folderFd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0)
    {
        ::fsync (folderFd);
        ::close (folderFd);
    }
}
