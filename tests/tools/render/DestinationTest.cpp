// Whatever sits at the output path is never harmed: devices and pipes are written in place, links
// are followed and kept, a replaced file keeps its permissions and owner, the input is never
// written over, and any name the file system takes works.
#include "RenderFolder.h"
#include "RenderProcess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <thread>

using namespace testing_support;

namespace
{
    // With followLinks false it describes the link itself, not its target. A failed call is
    // recorded as a test failure but does not stop the test, as gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    struct stat statOf (const juce::File& file, bool followLinks = true)
    {
        struct stat info
        {};
        const auto path = file.getFullPathName().toRawUTF8();
        EXPECT_EQ (followLinks ? ::stat (path, &info) : ::lstat (path, &info), 0) << path;
        return info;
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        return bytes;
    }

    // Everything a file descriptor gives until its writer closes it, read on a thread of its own.
    class Drain
    {
    public:
        explicit Drain (int fd)
            : thread ([this, fd] {
                  char chunk[65536];
                  // read gives 0 once every writer has closed its end and a negative number on an
                  // error; either ends the loop.
                  for (ssize_t got; (got = ::read (fd, chunk, sizeof (chunk))) > 0;)
                      bytes.append (chunk, (size_t) got);
                  ::close (fd);
              })
        {
        }

        // Waits for the writers to close, so this process must close its own write end first or
        // the join never returns. Call it exactly once: a second join throws, and destroying a
        // thread that was not joined ends the program.
        juce::MemoryBlock finish()
        {
            thread.join();
            return bytes;
        }

    private:
        // Declared before the thread because members are initialised in this order: the thread
        // starts appending here as soon as it is constructed.
        juce::MemoryBlock bytes;
        std::thread thread;
    };

    // Renders the input once to an ordinary new file, the reference. The tests then send the same
    // render to other kinds of destination and compare the bytes with it, so they check how the
    // output is delivered and not how it sounds.
    class Destinations : public RenderFolder
    {
    protected:
        juce::File input, reference;

        void SetUp() override
        {
            if (::geteuid() != 0)
                GTEST_SKIP() << "makes devices, gives files away and drops privileges: needs root";
            RenderFolder::SetUp();
            juce::WavAudioFormat wav;
            // The odd 4411 matters: one channel of 24-bit samples takes 4411 * 3 = 13233 bytes, an
            // odd count, so the reference file ends with a pad byte that expectStreamedReference
            // has to allow for.
            input = writeWithJuce ("in.wav", wav, signal (1, 4411), 16);
            reference = folder.getChildFile ("reference.wav");
            ASSERT_EQ (render (reference.getFullPathName()), 0);
        }

        // Returns the renderer's exit status. The process is taken by value, so a caller can set
        // its standard streams beforehand and the arguments inserted here do not change the
        // caller's object.
        int render (const juce::String& output, RenderProcess process = RenderProcess()) const
        {
            process.arguments.insert (process.arguments.begin(), { input.getFullPathName().toStdString(), "--bits", "24", "-o", output.toStdString() });
            return process.run();
        }

        // What is in the folder besides the input and the reference, hidden files included.
        juce::StringArray others() const
        {
            // A temporary file left behind by a render would show up in this list.
            juce::StringArray names;
            for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
                if (f != input && f != reference)
                    names.add (f.getFileName());
            // A folder is listed in no particular order, and the callers compare with fixed lists.
            names.sort (false);
            return names;
        }

        // A stream's WAV ends like the reference; its header says the length is unknown.
        void expectStreamedReference (const juce::MemoryBlock& streamed) const
        {
            const auto expected = bytesOf (reference);
            ASSERT_GE (streamed.getSize(), 48u);
            const auto dataBytes = expected.getSize() - 104 - 1; // the header, and the pad byte of an odd count
            // The stream lacks the pad byte: with 13233 bytes of samples it is 104 + 13233 = 13337
            // bytes long, the reference 13338.
            ASSERT_EQ (streamed.getSize(), expected.getSize() - 1);
            EXPECT_EQ (std::memcmp (streamed.begin() + 104, expected.begin() + 104, dataBytes), 0);
            // Both sizes come before the samples in the file, and a pipe cannot go back to fill
            // them in. The data size is the last four bytes of the 104-byte header.
            EXPECT_EQ (juce::ByteOrder::littleEndianInt (streamed.begin() + 4), 0xffffffffu); // RIFF size
            EXPECT_EQ (juce::ByteOrder::littleEndianInt (streamed.begin() + 100), 0xffffffffu); // data size
        }
    };
}

// Each case starts without an out.wav, because the one before deletes it at its end.
TEST_F (Destinations, ReplacedFilesKeepTheirModeOwnerAndLinks)
{
    const auto expected = bytesOf (reference);
    struct Case
    {
        const char* name;
        mode_t mode; // of the file that is there before; 0: nothing there
        bool ownedByNobody;
    };
    const Case cases[] {
        { "new", 0, false },
        { "regular", 0644, false },
        { "private", 0600, false },
        { "read-only, written by root as open(2) allows", 0444, false },
        { "someone else's, group-writable", 0664, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto output = folder.getChildFile ("out.wav");
        if (c.mode != 0)
        {
            ASSERT_TRUE (output.replaceWithText ("an earlier render"));
            ASSERT_EQ (::chmod (output.getFullPathName().toRawUTF8(), c.mode), 0);
            if (c.ownedByNobody)
            {
                ASSERT_EQ (::chown (output.getFullPathName().toRawUTF8(), 65534, 65534), 0);
            }
        }
        // A new file's mode depends on the umask, which the renderer inherits: 022 turns the usual
        // 0666 into the 0644 expected below. The old mask is put back before anything can leave
        // the test.
        const auto mask = ::umask (022);
        const auto status = render (output.getFullPathName());
        ::umask (mask);
        ASSERT_EQ (status, 0);

        EXPECT_TRUE (bytesOf (output) == expected);
        const auto after = statOf (output);
        // The replacement is a new inode, so mode and owner do not carry over by themselves. The
        // mask 07777 keeps the permission, set-id and sticky bits and drops the file type.
        EXPECT_EQ (after.st_mode & 07777, c.mode != 0 ? c.mode : 0644);
        EXPECT_EQ (after.st_uid, c.ownedByNobody ? 65534u : ::getuid());
        EXPECT_EQ (after.st_gid, c.ownedByNobody ? 65534u : ::getgid());
        EXPECT_EQ (others(), juce::StringArray { "out.wav" });
        ASSERT_TRUE (output.deleteFile());
    }

    // A symbolic link is written through, to an existing target or a new one, and stays a link.
    for (const auto* target : { "target.wav", "missing.wav" })
    {
        SCOPED_TRACE (target);
        const auto link = folder.getChildFile ("link.wav");
        if (juce::String (target) == "target.wav")
        {
            ASSERT_TRUE (folder.getChildFile (target).replaceWithText ("an earlier render"));
        }
        // The target is relative, so it resolves against the link's own folder and not the
        // renderer's working directory.
        ASSERT_EQ (::symlink (target, link.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (render (link.getFullPathName()), 0);
        // Looks at the link itself; following it would describe the target and hide a link that
        // had been replaced by a file.
        EXPECT_TRUE (S_ISLNK (statOf (link, false).st_mode));
        EXPECT_TRUE (bytesOf (folder.getChildFile (target)) == expected);
        EXPECT_EQ (others(), (juce::StringArray { "link.wav", target }));
        ASSERT_EQ (::unlink (link.getFullPathName().toRawUTF8()), 0);
        ASSERT_TRUE (folder.getChildFile (target).deleteFile());
    }

    // A hard link keeps the old contents: the new file replaces the name, not the inode.
    const auto first = folder.getChildFile ("first.wav"), second = folder.getChildFile ("second.wav");
    ASSERT_TRUE (first.replaceWithText ("an earlier render"));
    ASSERT_EQ (::link (first.getFullPathName().toRawUTF8(), second.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (render (first.getFullPathName()), 0);
    EXPECT_TRUE (bytesOf (first) == expected);
    EXPECT_EQ (second.loadFileAsString(), "an earlier render");
}

// Every case must end with exit status 1 and a message that names the reason, with the input's
// bytes and the folder's list of names unchanged. The renderer is started through
// juce::ChildProcess here because its printed text is needed.
TEST_F (Destinations, WhatCannotBeWrittenIsRefusedAndLeftAlone)
{
    struct Case
    {
        const char* name;
        juce::String output;
        const char* mentions;
        std::function<void()> prepare;
        // Root may write a file whatever its mode, so a refusal by permission can only be seen as
        // another user.
        bool asNobody = false;
    };
    const auto readOnly = folder.getChildFile ("read-only.wav");
    const auto linkToInput = folder.getChildFile ("link-to-input.wav");
    const Case cases[] {
        { "the input itself", input.getFullPathName(), "it is the input file", {} },
        { "the input by another path", folder.getFullPathName() + "/./in.wav", "it is the input file", {} },
        { "the input through a link", linkToInput.getFullPathName(), "it is the input file",
          [&] { ASSERT_EQ (::symlink ("in.wav", linkToInput.getFullPathName().toRawUTF8()), 0); } },
        { "a folder that does not exist, named as one", folder.getFullPathName() + "/new/", "no such folder", {} },
        { "a file named as a folder", input.getFullPathName() + "/", "no such folder", {} },
        { "a missing folder", folder.getFullPathName() + "/no/such.wav", "the folder does not exist", {} },
        { "a read-only file, for a user open(2) refuses", readOnly.getFullPathName(), "Permission denied",
          [&] {
              ASSERT_TRUE (readOnly.replaceWithText ("an earlier render"));
              ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);
              // Everyone may create and rename files in the folder, so a renderer that simply
              // replaced the name would succeed. The refusal has to come from the file's own mode,
              // 0444.
              ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);
          },
          true },
    };
    const auto inputBytes = bytesOf (input);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // An ASSERT that fails inside prepare returns from that lambda only; the case still runs.
        if (c.prepare)
            c.prepare();
        // Taken after prepare, so the links and files it makes count as already there.
        const auto before = others();

        juce::ChildProcess process;
        juce::StringArray command;
        // setpriv changes user and group, drops the supplementary groups, and then runs the
        // renderer command added below.
        if (c.asNobody)
            command = { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--" };
        command.addArray (juce::StringArray { ZINTRA_RENDER_BINARY, input.getFullPathName(), "-o", c.output });
        ASSERT_TRUE (process.start (command));
        // Reads to the end of the output before waiting, so the child cannot stall on a full pipe.
        const auto printed = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        EXPECT_EQ (process.getExitCode(), 1u) << printed;
        EXPECT_TRUE (printed.contains (c.mentions)) << printed;

        EXPECT_TRUE (bytesOf (input) == inputBytes);
        EXPECT_EQ (others(), before);
    }
    EXPECT_EQ (readOnly.loadFileAsString(), "an earlier render");
}

TEST_F (Destinations, DevicesPipesAndTheStandardOutputAreWrittenInPlaceAsStreams)
{
    // Devices made in the test's folder stand for /dev/null and /dev/full.
    const auto null = folder.getChildFile ("null"), full = folder.getChildFile ("full");
    ASSERT_EQ (::mknod (null.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)), 0);
    ASSERT_EQ (::mknod (full.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 7)), 0);
    // Taken without following links, so that a node replaced by a file or a link would differ in
    // mode, inode or device number.
    const auto nullBefore = statOf (null, false), fullBefore = statOf (full, false);
    EXPECT_EQ (render (null.getFullPathName()), 0);
    // Every write to this device fails for lack of space, and the renderer must report that.
    EXPECT_EQ (render (full.getFullPathName()), 1);
    for (const auto& [device, before] : { std::pair (null, nullBefore), std::pair (full, fullBefore) })
    {
        const auto after = statOf (device, false);
        EXPECT_EQ (after.st_mode, before.st_mode);
        EXPECT_EQ (after.st_ino, before.st_ino);
        EXPECT_EQ (after.st_rdev, before.st_rdev);
    }

    // A FIFO, with a reader at its other end.
    const auto fifo = folder.getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    {
        // Started without waiting for it to finish: opening a FIFO blocks until the other end is
        // open too, so the renderer and the reader below need each other.
        const auto pid = RenderProcess ({ input.getFullPathName().toStdString(), "--bits", "24", "-o", fifo.getFullPathName().toStdString() }).start();
        Drain reader (::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY));
        EXPECT_EQ (RenderProcess::wait (pid), 0);
        expectStreamedReference (reader.finish());
        EXPECT_TRUE (S_ISFIFO (statOf (fifo, false).st_mode));
    }

    // "-" into a pipe; then into a regular file, which can seek, so the header is complete.
    {
        int ends[2];
        ASSERT_EQ (::pipe (ends), 0);
        Drain reader (ends[0]);
        RenderProcess process;
        process.standardOutput = ends[1];
        const auto status = render ("-", process);
        ::close (ends[1]);
        EXPECT_EQ (status, 0);
        // The reader sees the end of the pipe only when every write end is closed, this process's
        // copy included, so the close above has to come before finish().
        expectStreamedReference (reader.finish());
    }
    {
        const auto redirected = folder.getChildFile ("redirected.wav");
        RenderProcess process;
        process.standardOutput = ::open (redirected.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ (render ("-", process), 0);
        ::close (process.standardOutput);
        EXPECT_TRUE (bytesOf (redirected) == bytesOf (reference));
    }
    EXPECT_EQ (others(), (juce::StringArray { "fifo", "full", "null", "redirected.wav" }));
}

// The work is done in a forked child, whose test failures would not reach this process. It reports
// through its exit status instead, and leaves by _exit so that it does not go on to run the
// remaining tests.
TEST_F (Destinations, TheSystemsOwnDevicesSurviveInAPrivateMountNamespace)
{
    // /dev here is a fresh tmpfs in a mount namespace of the child's own, so even a renderer that
    // replaced its nodes would harm nothing outside the test. The child reports what it found.
    const auto pid = ::fork();
    if (pid == 0)
    {
        // The mounts are made private before /dev is covered; otherwise the new tmpfs could spread
        // to the namespace outside. Status 99 means that this preparation failed, not the
        // renderer.
        if (::unshare (CLONE_NEWNS) != 0 || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || ::mount ("tmpfs", "/dev", "tmpfs", 0, "mode=755") != 0 || ::mknod ("/dev/null", S_IFCHR | 0666, makedev (1, 3)) != 0 || ::mknod ("/dev/full", S_IFCHR | 0666, makedev (1, 7)) != 0 || ::symlink ("/proc/self/fd/1", "/dev/stdout") != 0)
            ::_exit (99);
        int result = 0;
        for (const auto* device : { "/dev/null", "/dev/full", "/dev/stdout" })
        {
            RenderProcess process ({ input.getFullPathName().toStdString(), "-o", device });
            const auto status = process.run();
            // Only /dev/full should fail. The results are bits, so 3 means both a wrong status and
            // a replaced node.
            if (status != (std::strcmp (device, "/dev/full") == 0 ? 1 : 0))
                result |= 1;
        }
        struct stat info
        {};
        for (const auto* device : { "/dev/null", "/dev/full" })
            if (::lstat (device, &info) != 0 || ! S_ISCHR (info.st_mode))
                result |= 2;
        ::_exit (result);
    }
    EXPECT_EQ (RenderProcess::wait (pid), 0) << "1: a wrong exit status; 2: a device node was replaced";
}

TEST_F (Destinations, AnyNameTheFileSystemTakesWorksAndAFolderGetsTheDefaultName)
{
    // 251 + 4 = 255 bytes, the usual limit for a name on Linux. A temporary name made by adding
    // anything to this one would be refused.
    const auto longest = folder.getChildFile (juce::String::repeatedString ("n", 251) + ".wav");
    EXPECT_EQ (render (longest.getFullPathName()), 0);
    EXPECT_TRUE (bytesOf (longest) == bytesOf (reference));
    ASSERT_TRUE (longest.deleteFile());

    const auto sub = folder.getChildFile ("renders");
    ASSERT_TRUE (sub.createDirectory());
    EXPECT_EQ (render (sub.getFullPathName() + "/"), 0);
    // The default name is built from the input's: in.wav gives in-zintra.wav.
    EXPECT_TRUE (bytesOf (sub.getChildFile ("in-zintra.wav")) == bytesOf (reference));
}

TEST_F (Destinations, StandardInputThroughAPipeRendersAsTheFileDoes)
{
    int ends[2];
    ASSERT_EQ (::pipe (ends), 0);
    const auto bytes = bytesOf (input);
    // Written from a second thread because a pipe holds a limited amount and run() keeps this one
    // busy until the renderer ends. Closing the write end is what tells the renderer that the
    // input is complete.
    std::thread writer ([&] {
        ::write (ends[1], bytes.getData(), bytes.getSize());
        ::close (ends[1]);
    });
    const auto output = folder.getChildFile ("from-pipe.wav");
    RenderProcess process ({ "-", "--bits", "24", "-o", output.getFullPathName().toStdString() });
    process.standardInput = ends[0];
    EXPECT_EQ (process.run(), 0);
    writer.join();
    ::close (ends[0]);
    EXPECT_TRUE (bytesOf (output) == bytesOf (reference));
}
