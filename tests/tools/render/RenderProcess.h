#pragma once

// The renderer run as a child process the way users run it: with its standard input and output
// wired to pipes or files, as another user, with no O_TMPFILE (as on file systems and systems
// without it), and stopped by a signal.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support
{
    struct RenderProcess
    {
        explicit RenderProcess (std::vector<std::string> args = {}) : arguments (std::move (args)) {}

        std::vector<std::string> arguments;
        int standardInput = -1; // -1: /dev/null
        int standardOutput = -1; // -1: /dev/null
        bool asNobody = false;
        bool withoutUnnamedFiles = false;
        rlim_t fileSizeLimit = RLIM_INFINITY; // as a full disk stops the writes

        pid_t start() const
        {
            std::vector<std::string> strings { ZINTRA_RENDER_BINARY };
            strings.insert (strings.end(), arguments.begin(), arguments.end());

            const auto pid = ::fork();
            if (pid != 0)
                return pid;

            std::vector<char*> argv;
            for (auto& s : strings)
                argv.push_back (s.data());
            argv.push_back (nullptr);

            const auto quiet = ::open ("/dev/null", O_RDWR);
            ::dup2 (standardInput >= 0 ? standardInput : quiet, STDIN_FILENO);
            ::dup2 (standardOutput >= 0 ? standardOutput : quiet, STDOUT_FILENO);
            ::dup2 (quiet, STDERR_FILENO);
            const rlimit fileSize { fileSizeLimit, fileSizeLimit };
            if (fileSizeLimit != RLIM_INFINITY && ::setrlimit (RLIMIT_FSIZE, &fileSize) != 0)
                ::_exit (124);
            if (asNobody && (::setgid (65534) != 0 || ::setuid (65534) != 0))
                ::_exit (126);
            if (withoutUnnamedFiles && ! refuseUnnamedFiles())
                ::_exit (125);
            ::execv (argv[0], argv.data());
            ::_exit (127);
        }

        // The exit status, or minus the signal that ended the process.
        static int wait (pid_t pid)
        {
            int status = 0;
            ::waitpid (pid, &status, 0);
            return WIFEXITED (status) ? WEXITSTATUS (status) : -WTERMSIG (status);
        }

        int run() const { return wait (start()); }

    private:
        // open() and openat() with O_TMPFILE fail with EOPNOTSUPP, as on a file system without it.
        static bool refuseUnnamedFiles()
        {
            constexpr auto unnamedFlag = (unsigned) (O_TMPFILE & ~O_DIRECTORY);
            sock_filter program[] {
                BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
                BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 2),
                BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, args[2])), // openat's flags
                BPF_JUMP (BPF_JMP | BPF_JA, 2, 0, 0),
#ifdef __NR_open
                BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 0, 3),
#else
                BPF_JUMP (BPF_JMP | BPF_JA, 3, 0, 0),
#endif
                BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, args[1])), // open's flags
                BPF_JUMP (BPF_JMP | BPF_JSET | BPF_K, unnamedFlag, 0, 1),
                BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
                BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            };
            sock_fprog filter { (unsigned short) (sizeof (program) / sizeof (program[0])), program };
            return ::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
        }
    };
}
