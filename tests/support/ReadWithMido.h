#pragma once

// A MIDI file as an independent reader sees it: Debian's python3-mido (run by
// the interpreter Debian's packages are installed for) on tests/data/dump_midi.py,
// one line per event (see that script for the format). A failed run fails the
// running test.

#include "support/TestData.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace sorvane::test
{

inline std::vector<std::string> readWithMido (const juce::File& file)
{
    const auto command = std::string ("/usr/bin/python3 '") + dataDirectory() + "/dump_midi.py' '"
                         + file.getFullPathName().toStdString() + "' 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = popen (command.c_str(), "r");
    if (pipe == nullptr)
    {
        ADD_FAILURE() << "cannot run " << command;
        return lines;
    }

    char buffer[512];
    while (fgets (buffer, sizeof (buffer), pipe) != nullptr)
    {
        std::string line (buffer);
        while (! line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back (line);
    }
    const int status = pclose (pipe);
    std::string output;
    for (const auto& line : lines)
        output += line + "\n";
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << output;
    return lines;
}

} // namespace sorvane::test
