/*
 * Wraps file and process work for the updater in small functions that keep no state of their own.
 * Most report failure through their result: false, null, an empty value or an error code. moveFile
 * instead throws, so a run of moves stops at the first that fails. Relative paths use '/', as the
 * manifest does, and are joined to a folder here.
 */
#include "update/install_ops.h"

#include "core/base/log.h"
#include "platform/durable_file.h"
#include "platform/process.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace vexa::update {

std::filesystem::path executablePath() {
    return executableFile();
}

std::filesystem::path installFolder() {
    const char* dir = std::getenv("VEXA_UPDATE_DIR");
    std::filesystem::path folder = (dir != nullptr && *dir != '\0') ? std::filesystem::path(dir)
                                                                      : executablePath().parent_path();
    std::error_code error;
    // With the error-code overload a failed lookup counts as false, so a folder that cannot be
    // examined is treated as not installed instead of throwing.
    if (folder.empty() || !std::filesystem::exists(folder / "installed.json", error)) {
        return {};
    }
    return folder;
}

std::vector<std::string> argsWithout(int argc, char** argv, const std::string& option, int valueCount) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (option == argv[i]) {
            // The loop's own ++i steps past the option and this skips its values: with valueCount
            // 1, "--a --update-wait 42 --b" becomes "--a --b". An option at the end with too few
            // values just ends the loop.
            i += valueCount;
            continue;
        }
        args.emplace_back(argv[i]);
    }
    return args;
}

std::string quoteArg(const std::string& argument) {
    // An empty argument must still be quoted, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
        return argument;
    }
    std::string quoted = "\"";
    // Backslashes are held back until the next character is known, since they only need escaping
    // in front of a quote. One backslash followed by a quote is written as three backslashes and
    // the quote; one followed by a letter stays single.
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        quoted += c;
        backslashes = 0;
    }
    // The closing quote comes next, so trailing backslashes are doubled, or the last would escape
    // it.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

bool restartSelf(const std::filesystem::path& exe, const std::vector<std::string>& args, bool addWait) {
    // An argument array needs no quoting here: each argument reaches the new process as it is.
    std::vector<std::string> full = args;
    if (addWait) {
        full.push_back("--update-wait");
        full.push_back(std::to_string(currentProcessId()));
    }
    const int error = startProcess(exe, full);
    if (error != 0) {
        logError("update: cannot start {} (error {})", exe.string(), error);
        return false;
    }
    logInfo("update: started {} again", exe.filename().string());
    return true;
}

bool writeFileAtomic(const std::filesystem::path& path, const std::string& text) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::string error;
    return replaceFileDurably(path, text, error, LinkMode::Replace);
}

std::FILE* openNewFile(const std::filesystem::path& path) {
    std::error_code ignored;
    // The "x" mode below fails on an existing file, so the old one has to go first. If it cannot
    // be removed, the open fails and the caller gets null.
    std::filesystem::remove(path, ignored);
    return std::fopen(path.c_str(), "wbx");
}

void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ignored;
    // An error here is dropped because a missing folder makes the move below fail, and that is
    // what gets thrown.
    std::filesystem::create_directories(to.parent_path(), ignored);
    const int error = moveFileNoReplace(from, to);
    if (error != 0) {
        throw std::runtime_error(formatString("cannot move {} to {} (error {})", from.string(), to.string(), error));
    }
}

std::filesystem::path joinRelative(const std::filesystem::path& folder, const std::string& relative) {
    return folder / std::filesystem::path(relative);
}

std::string firstNonFolder(const std::filesystem::path& folder, const std::string& relative) {
    std::filesystem::path at = folder;
    const std::filesystem::path parent = std::filesystem::path(relative).parent_path();
    std::string prefix;
    for (const std::filesystem::path& part : parent) {
        at /= part;
        prefix += (prefix.empty() ? "" : "/") + part.string();
        std::error_code error;
        // symlink_status looks at the entry itself, so a link to a folder is not taken for a
        // folder. For "a/b/c.txt" this checks "a" and "a/b" but never the file name.
        const std::filesystem::file_status status = std::filesystem::symlink_status(at, error);
        if (!std::filesystem::exists(status)) {
            return {};  // nothing deeper exists either
        }
        if (!std::filesystem::is_directory(status)) {
            return prefix;
        }
    }
    return {};
}

bool makeRealFolders(const std::filesystem::path& folder, const std::string& relative) {
    std::filesystem::path at = folder;
    for (const std::filesystem::path& part : std::filesystem::path(relative)) {
        at /= part;
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(at, error);
        if (std::filesystem::is_directory(status)) {
            continue;
        }
        if (std::filesystem::exists(status)) {
            std::filesystem::remove(at, error);
        }
        // create_directory also returns false when the folder already exists, so the second look
        // accepts one that appeared in between. If the removal above failed, both tests fail and
        // the result is false.
        if (!std::filesystem::create_directory(at, error) && !std::filesystem::is_directory(std::filesystem::symlink_status(at, error))) {
            return false;
        }
    }
    return true;
}

void pruneEmptyFolders(const std::filesystem::path& installDir, const std::vector<std::string>& removed) {
    const size_t rootLength = installDir.native().size();
    std::vector<std::filesystem::path> folders;
    for (const std::string& path : removed) {
        // Climbs from the file's folder towards the install folder and stops when the path is no
        // longer than it, which keeps the install folder out of the list.
        for (std::filesystem::path folder = joinRelative(installDir, path).parent_path();
             folder.native().size() > rootLength; folder = folder.parent_path()) {
            folders.push_back(folder);
        }
    }
    // A child's path is longer than its parent's, so longest first empties a parent of its
    // subfolders before its own turn comes.
    std::stable_sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
        return a.native().size() > b.native().size();
    });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        // A folder that still holds something is kept, and one already gone fails the first test.
        // Only a real removal is noted as a change.
        if (std::filesystem::is_directory(folder, error) && std::filesystem::is_empty(folder, error) &&
            std::filesystem::remove(folder, error)) {
            noteFileChange();
        }
    }
}

int otherCopiesRunning(const std::filesystem::path& exe) {
    return countOtherProcessesOf(exe);
}

std::string readFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool readInstalled(const std::filesystem::path& installDir, Manifest& out, std::string& error) {
    std::error_code missing;
    // readFileText gives the same empty text for a missing and an unreadable file, so absence is
    // tested first to get its own message. Unreadable content then fails in the parser.
    if (!std::filesystem::exists(installDir / "installed.json", missing)) {
        out = {};
        error = "no installed.json";
        return false;
    }
    return parseManifest(readFileText(installDir / "installed.json"), out, error);
}

void removeTree(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    // On failure remove_all returns the largest unsigned value, which is also above 0, so the
    // error must be tested too. A path that does not exist gives 0 and no error.
    if (std::filesystem::remove_all(path, error) > 0 && !error) {
        noteFileChange();
    }
}

}  // namespace vexa::update
