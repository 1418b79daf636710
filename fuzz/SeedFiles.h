#pragma once

// What the seed writers share: the one argument they take, the folder it names, and writing each
// seed into it as a file of its own.

#include <juce_core/juce_core.h>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

using Seeds = std::vector<std::pair<std::string, juce::MemoryBlock>>;

// Writes the seeds into the folder named on the command line; returns the program's exit status.
inline int writeSeedFiles (int argc, char** argv, const Seeds& seeds)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " DIRECTORY\n";
        return 2;
    }
    const juce::File directory (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! directory.createDirectory())
    {
        std::cerr << "cannot create " << argv[1] << "\n";
        return 1;
    }

    for (const auto& [name, bytes] : seeds)
    {
        // FileOutputStream rather than replaceWithData, which deletes the file for an empty seed.
        juce::FileOutputStream out (directory.getChildFile (name));
        if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk() || ! (bytes.isEmpty() || out.write (bytes.getData(), bytes.getSize())))
        {
            std::cerr << "cannot write " << name << "\n";
            return 1;
        }
    }
    std::cout << seeds.size() << " seeds in " << directory.getFullPathName() << "\n";
    return 0;
}
