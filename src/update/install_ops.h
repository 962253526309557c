// File and process operations shared by the start-up install, the restart and the updater: where
// the executable and the install are, rebuilding a command line, starting the game again,
// writing a file whole or not at all, moving without replacing, and reading installed.json.
#pragma once

#include "update/update_formats.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vexa::update {

// The running executable's full path, as read at the start of the run.
std::filesystem::path executablePath();

// VEXA_UPDATE_DIR when set and not empty, else the executable's folder; empty when that folder
// holds no file or folder named installed.json (not an installed copy).
std::filesystem::path installFolder();

// The arguments after the program name, in order, without each argument equal to option and the
// valueCount arguments that follow it.
std::vector<std::string> argsWithout(int argc, char** argv, const std::string& option, int valueCount);

// The argument as a Windows command line must hold it to be split back unchanged.
std::string quoteArg(const std::string& argument);

// Starts exe again with args, followed by "--update-wait" and this process's id when addWait.
// Logs the start or the failure; true when the process was started.
bool restartSelf(const std::filesystem::path& exe, const std::vector<std::string>& args, bool addWait);

// Makes the folder, then writes the file through a flushed temporary file renamed over it: true
// when the file now holds exactly text; on failure the old file stays as it was. A link at path is
// replaced, never followed.
bool writeFileAtomic(const std::filesystem::path& path, const std::string& text);

// Opens a new file at path for writing as raw bytes; whatever stood there (a link too) is removed
// first, and the exclusive open never follows a link planted after that. Null on failure.
std::FILE* openNewFile(const std::filesystem::path& path);

// Makes the destination's folders and moves without replacing, flushed. Throws
// std::runtime_error "cannot move {} to {} (error {})" on failure.
void moveFile(const std::filesystem::path& from, const std::filesystem::path& to);

// folder / relative, with the relative path's '/' as the separator.
std::filesystem::path joinRelative(const std::filesystem::path& folder, const std::string& relative);

// The first of relative's folders below folder (its parents, outermost first) that exists and is
// not a real folder: a link (to a folder too), a file or anything else; empty when there is none.
std::string firstNonFolder(const std::filesystem::path& folder, const std::string& relative);

// Makes folder / relative a chain of real folders: each part that is missing is made, and each
// that is a link or a file is removed (a link, not what it leads to) and made a folder. For the
// update's own folder, where nothing of the player's lies. False when a part cannot be made.
bool makeRealFolders(const std::filesystem::path& folder, const std::string& relative);

// Removes the folders that held the removed paths when they are empty, deepest first; never the
// install folder itself.
void pruneEmptyFolders(const std::filesystem::path& installDir, const std::vector<std::string>& removed);

// Other running processes of the executable at exe.
int otherCopiesRunning(const std::filesystem::path& exe);

// The whole file as bytes; empty when it cannot be read.
std::string readFileText(const std::filesystem::path& path);

// installed.json of the install folder; false with "no installed.json" or the parser's reason.
bool readInstalled(const std::filesystem::path& installDir, Manifest& out, std::string& error);

// Removes a tree; the error code says what went wrong, nothing is thrown.
void removeTree(const std::filesystem::path& path, std::error_code& error);

}  // namespace vexa::update
