// Running another program to its end: its standard output and error sent to files, its own
// working folder and environment, and a time limit after which it and its children are killed.
// The game starts programs without waiting (process.h); its tools and tests wait for theirs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vexa {

struct ChildOptions {
    std::filesystem::path folder;          // working folder; empty: this process's own
    std::vector<std::string> environment;  // the child's whole environment, "NAME=value" entries
    std::filesystem::path out;             // file for standard output (standard input is /dev/null)
    std::filesystem::path err;             // file for standard error
};

struct ChildEnd {
    bool started = false;   // false: the program could not be started
    int exitCode = -1;      // the exit status, or -1 when a signal ended it
    int signal = 0;         // the signal that ended it, or 0
    bool timedOut = false;  // killed at the time limit
};

// Starts argv (argv[0] the program's path, no shell) with default signal handling in a process
// group of its own, and waits for it; after timeoutSeconds the group is killed.
ChildEnd runChild(const std::vector<std::string>& argv, const ChildOptions& options, double timeoutSeconds);

// This process's environment as "NAME=value" entries.
std::vector<std::string> environmentEntries();

// A new empty folder named prefix followed by six random characters; empty when none was made.
std::filesystem::path makeUniqueFolder(const std::filesystem::path& prefix);

}  // namespace vexa
