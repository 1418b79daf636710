#pragma once

#include <sys/types.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

// This process's threads as Linux lists them under /proc/self/task, for tests that count the
// threads a plug-in starts, leaves behind or wakes.
namespace testing_support
{
    // The thread IDs, in ascending order: the kernel hands out IDs in the order threads start.
    inline std::vector<pid_t> threadsOfThisProcess()
    {
        std::vector<pid_t> tids;
        if (auto* dir = opendir ("/proc/self/task"))
        {
            while (const auto* entry = readdir (dir))
                if (entry->d_name[0] != '.')
                    tids.push_back ((pid_t) std::stoi (entry->d_name));
            closedir (dir);
        }
        std::sort (tids.begin(), tids.end());
        return tids;
    }

    // How many times the thread has gone to sleep (its voluntary context switches), once per
    // wake-up; being put off the processor while running (an involuntary switch, more frequent on
    // a busy machine) is not counted. -1 once the thread has gone.
    inline long sleepsOfThread (pid_t tid)
    {
        std::ifstream status ("/proc/self/task/" + std::to_string (tid) + "/status");
        for (std::string line; std::getline (status, line);)
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                return std::stol (line.substr (line.find (':') + 1));
        return -1;
    }
}
