// The file names and argument lists of runGame: the log and dump names, the process an updated
// start waits for, and the arguments of a restart.
#pragma once

#include <string>
#include <vector>

namespace vexa {

// The edition's name in lower case with ".log" ("TheVexaDemo": "thevexademo.log").
std::string logFileName(const std::string& editionName);
// The log name without its last four characters, followed by ".dmp".
std::string dumpFileName(const std::string& logName);
// The value after the last "--update-wait" (as strtoul reads it), 0 when there is none.
unsigned updateWaitId(int argc, char** argv);
// The arguments of a restart after the run: "--state" and "menu" appended unless a "--state" is there.
std::vector<std::string> restartArguments(std::vector<std::string> args);

}  // namespace vexa
