#include "update/install.h"

#include "core/base/log.h"
#include "platform/durable_file.h"
#include "platform/process.h"
#include "update/apps_entry.h"
#include "update/update_hash.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <set>
#include <stdexcept>
#include <utility>

namespace vexa::update {

namespace {

using nlohmann::json;

constexpr int kWaitMs = 30000;
constexpr int kMaxAttempts = 3;

// Present also as a link that leads nowhere: a move onto it would fail.
bool present(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

json readJson(const std::filesystem::path& path) {
    return json::parse(readFileText(path));
}

std::string stringOr(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? std::string() : it->get<std::string>();
}

// A missing key or a value that is not an array is an empty list; an element that is not a
// string throws the JSON library's type error.
std::vector<std::string> stringList(const json& object, const char* key) {
    std::vector<std::string> list;
    const auto it = object.find(key);
    if (it != object.end() && it->is_array()) {
        for (const json& element : *it) {
            list.push_back(element.get<std::string>());
        }
    }
    return list;
}

bool writeJournal(const std::filesystem::path& path, const InstallResult& names, const char* state,
                  const std::vector<std::string>& write, const std::vector<std::string>& remove) {
    const json journal = {{"from", names.from}, {"remove", remove}, {"state", state},
                          {"version", names.version}, {"write", write}};
    return writeFileAtomic(path, journal.dump(1));
}

// A journal names folders by its version and files by its paths: a damaged or planted one must
// not move anything outside the install.
void checkJournal(const std::string& version, const std::vector<std::string>& write,
                  const std::vector<std::string>& remove) {
    if (!isVersion(version)) {
        throw std::runtime_error("bad version " + version);
    }
    for (const auto* list : {&write, &remove}) {
        for (const std::string& path : *list) {
            if (!isSafeRelativePath(path)) {
                throw std::runtime_error("bad path " + path);
            }
        }
    }
}

// VEXA_UPDATE_CUT_AFTER: the install ends the process right after that many written files (a
// test of the journal); below 1 or not a number, never.
int cutAfter() {
    const char* text = std::getenv("VEXA_UPDATE_CUT_AFTER");
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return (*end != '\0' || value < 1 || value > 1000000) ? 0 : int(value);
}

uint32_t installedSizeKb(const Manifest& manifest) {
    uint64_t total = 0;
    for (const auto& [path, entry] : manifest.files) {
        total += entry.size;
    }
    return uint32_t(total / 1024);
}

// The removed paths that stand where a written path needs a folder (a file that becomes a
// folder): they go to the backup before the writes. Read from the two lists alone, so the install
// and a later start agree on them.
std::vector<std::string> removesInTheWay(const std::vector<std::string>& write, const std::vector<std::string>& remove) {
    std::set<std::string> folders;
    for (const std::string& path : write) {
        for (std::string& parent : parentFolders(path)) {
            folders.insert(std::move(parent));
        }
    }
    std::vector<std::string> first;
    for (const std::string& path : remove) {
        if (folders.count(path) > 0) {
            first.push_back(path);
        }
    }
    return first;
}

// Why the staged files cannot be installed, or empty when each is a regular file of its own,
// reached through no link, with the size and hash that the download's installed.json gives it.
std::string stagedFault(const std::filesystem::path& updates, const std::string& version,
                        const std::vector<std::string>& write) {
    const std::string base = version + "/files/";
    const auto lacks = [&updates, &base](const std::string& path) {
        std::error_code error;
        return !firstNonFolder(updates, base + path).empty() ||
               !std::filesystem::is_regular_file(std::filesystem::symlink_status(joinRelative(updates, base + path), error));
    };
    for (const std::string& path : write) {
        if (lacks(path)) {
            return "the download lacks " + path;
        }
    }
    Manifest staged;
    std::string error;
    if (lacks("installed.json")) {
        return "the download lacks installed.json";
    }
    if (!parseManifest(readFileText(joinRelative(updates, base + "installed.json")), staged, error)) {
        return "the download's installed.json not read: " + error;
    }
    if (staged.version != version) {
        return "the download's installed.json is for " + staged.version;
    }
    for (const std::string& path : write) {
        const std::filesystem::path file = joinRelative(updates, base + path);
        if (path == "installed.json") {
            continue;
        }
        if (path == "installed.txt") {
            if (readFileText(file) != writeInstalledTxt(staged)) {
                return path + " differs from the download's installed.json";
            }
            continue;
        }
        const auto entry = staged.files.find(path);
        uint64_t size = 0;
        std::string hex;
        if (entry == staged.files.end() || !hashFile(file, size, hex) || size != entry->second.size ||
            hex != entry->second.hash) {
            return path + " differs from the download's installed.json";
        }
    }
    return {};
}

// Before anything moves: no path of the lists may run through a link in the install folder, and a
// file may stand where a written path needs a folder only when the update removes it.
void checkInstallPaths(const std::filesystem::path& folder, const std::vector<std::string>& write,
                       const std::vector<std::string>& remove) {
    const std::set<std::string> removed(remove.begin(), remove.end());
    for (const auto* list : {&write, &remove}) {
        for (const std::string& path : *list) {
            const std::string blocked = firstNonFolder(folder, path);
            if (blocked.empty()) {
                continue;
            }
            std::error_code error;
            if (std::filesystem::is_symlink(joinRelative(folder, blocked), error)) {
                throw std::runtime_error("the path of " + path + " runs through a link: " + blocked);
            }
            if (list == &write && removed.count(blocked) == 0) {
                throw std::runtime_error("a file stands where " + path + " needs a folder: " + blocked);
            }
        }
    }
}

void moveToBackup(const std::filesystem::path& folder, const std::filesystem::path& backup, const std::string& path) {
    const std::filesystem::path target = joinRelative(folder, path);
    if (present(target)) {
        moveFile(target, joinRelative(backup, path));
    }
}

void moveAll(const std::filesystem::path& folder, const std::filesystem::path& staging,
             const std::filesystem::path& backup, const std::vector<std::string>& write,
             const std::vector<std::string>& remove) {
    const std::vector<std::string> first = removesInTheWay(write, remove);
    for (const std::string& path : first) {
        moveToBackup(folder, backup, path);
    }
    const int cut = cutAfter();
    int written = 0;
    for (const std::string& path : write) {
        moveToBackup(folder, backup, path);
        moveFile(joinRelative(staging, path), joinRelative(folder, path));
        if (++written == cut) {
            std::_Exit(3);
        }
    }
    // A removed path that went first is a folder of the new release by now.
    const std::set<std::string> moved(first.begin(), first.end());
    for (const std::string& path : remove) {
        if (moved.count(path) == 0) {
            moveToBackup(folder, backup, path);
        }
    }
}

// A journal found "done": the folders the removes emptied go (a start cut off before that prune
// leaves them), unless the lists are not the install's own.
void pruneAfterDone(const std::filesystem::path& folder, const json& journal) {
    try {
        const std::vector<std::string> remove = stringList(journal, "remove");
        checkJournal(stringOr(journal, "version"), {}, remove);
        pruneEmptyFolders(folder, remove);
    } catch (const std::exception& e) {
        logWarn("update: the finished install's folders not pruned ({})", e.what());
    }
}

// Steps from the journal on: finishing or undoing an earlier install, then this one.
InstallResult install(const std::filesystem::path& folder, const UpdateConfig& config, InstallResult& result) {
    const std::filesystem::path updates = folder / ".update";
    const std::filesystem::path ready = updates / "ready.json";
    const std::filesystem::path journalFile = updates / "apply.json";
    const std::filesystem::path backup = updates / "old";
    std::error_code error;

    if (present(journalFile)) {
        const json journal = readJson(journalFile);
        result.version = stringOr(journal, "version");
        result.from = stringOr(journal, "from");
        if (stringOr(journal, "state") == "done") {
            pruneAfterDone(folder, journal);
            removeTree(updates, error);
            if (error) {
                logWarn("update: {} not removed ({}): next start", updates.string(), error.message());
            }
            logInfo("update: {} installed (over {})", result.version, result.from);
            result.code = 2;
            return result;
        }
        const std::vector<std::string> write = stringList(journal, "write");
        const std::vector<std::string> remove = stringList(journal, "remove");
        checkJournal(result.version, write, remove);
        logWarn("update: the install of {} was cut off: rolled back", result.version);
        // The journal goes only once every file is back: the next step empties the backups.
        if (!rollbackInstall(folder, updates / result.version / "files", write, remove)) {
            throw std::runtime_error("the rollback of " + result.version + " is not complete: tried again at the next start");
        }
        if (!std::filesystem::remove(journalFile, error) || error) {
            throw std::runtime_error(formatString("cannot delete {} ({})", journalFile.string(), error.message()));
        }
        noteFileChange();
    }
    if (!present(ready)) {
        return result;
    }
    if (otherCopiesRunning(executablePath()) > 0) {
        logInfo("update: another copy of the game runs from {}: installed at a later start", folder.string());
        return InstallResult{4, {}, {}, {}};
    }

    json readyJson = readJson(ready);
    result.version = readyJson.at("version").get<std::string>();
    result.from = stringOr(readyJson, "from");
    // The version names the staging folder: only the version syntax may pass.
    if (!isVersion(result.version)) {
        throw std::runtime_error("bad version " + result.version);
    }
    const std::vector<std::string> write = stringList(readyJson, "write");
    const std::vector<std::string> remove = stringList(readyJson, "remove");
    const std::filesystem::path staging = updates / result.version / "files";

    Manifest installed;
    std::string readError;
    const bool read = readInstalled(folder, installed, readError);
    if (stringOr(readyJson, "product") != config.product || !read || installed.version != result.from ||
        compareVersions(result.version, installed.version) <= 0) {
        logWarn("update: the download of {} is not for this install ({} {}): removed", result.version,
                   installed.version, read ? std::string() : readError);
        removeTree(updates, error);
        return {};
    }
    for (const std::string& path : write) {
        if (!isSafeRelativePath(path)) {
            throw std::runtime_error("the download lacks " + path);
        }
    }
    for (const std::string& path : remove) {
        if (!isSafeRelativePath(path)) {
            throw std::runtime_error("bad path " + path);
        }
    }
    // A staged file lost or damaged (a power loss during the download, a change on the disk) would
    // be installed as it is: the download goes, and the next check offers the release again.
    const std::string fault = stagedFault(updates, result.version, write);
    if (!fault.empty()) {
        logError("update: {}: its download removed (the game will offer it again)", fault);
        removeTree(updates, error);
        result.code = 3;
        result.error = fault;
        return result;
    }

    const auto attempts = readyJson.find("attempts");
    const int done = attempts != readyJson.end() && attempts->is_number_integer() ? attempts->get<int>() : 0;
    if (done >= kMaxAttempts) {
        logError("update: {} failed to install 3 times: its download removed (the game will offer it again)",
                 result.version);
        removeTree(updates, error);
        result.code = 3;
        result.error = "gave up";
        return result;
    }
    readyJson["attempts"] = done + 1;
    writeFileAtomic(ready, readyJson.dump(1));
    removeTree(backup, error);
    checkInstallPaths(folder, write, remove);

    if (!writeJournal(journalFile, result, "moving", write, remove)) {
        throw std::runtime_error("cannot write the journal");
    }
    logInfo("update: installing {} over {}: {} files written, {} removed", result.version, result.from, write.size(),
            remove.size());
    try {
        moveAll(folder, staging, backup, write, remove);
    } catch (const std::exception& e) {
        logError("update: {}: rolled back", e.what());
        if (rollbackInstall(folder, staging, write, remove)) {
            std::filesystem::remove(journalFile, error);
        }
        result.code = 3;
        result.error = e.what();
        return result;
    }
    // A failed write leaves "moving": the next start rolls this install back and tries again.
    writeJournal(journalFile, result, "done", write, remove);
    pruneEmptyFolders(folder, remove);
    Manifest now;
    if (readInstalled(folder, now, readError)) {
        updateAppsEntry(folder, config.product, result.version, installedSizeKb(now));
    }
    result.code = 1;
    result.error.clear();
    return result;
}

}  // namespace

bool rollbackInstall(const std::filesystem::path& folder, const std::filesystem::path& staging,
                     const std::vector<std::string>& write, const std::vector<std::string>& remove) {
    const std::filesystem::path backup = folder / ".update" / "old";
    const std::string stagingInUpdates = staging.lexically_relative(folder / ".update").generic_string();
    bool whole = true;
    // The writes first: a removed file that stood where a written path needed a folder can only
    // return once that folder is gone again.
    for (auto path = write.rbegin(); path != write.rend(); ++path) {
        try {
            const std::filesystem::path target = joinRelative(folder, *path);
            const std::filesystem::path staged = joinRelative(staging, *path);
            const std::filesystem::path kept = joinRelative(backup, *path);
            // A move cut off between its link and its unlink did not happen.
            forgetHalfMove(staged, target);
            if (present(target) && !present(staged)) {
                // Back into real folders of the update's own, never through a link planted there.
                makeRealFolders(folder / ".update",
                                stagingInUpdates + "/" + std::filesystem::path(*path).parent_path().generic_string());
                moveFile(target, staged);
            }
            forgetHalfMove(target, kept);
            if (present(kept) && !present(target)) {
                moveFile(kept, target);
            }
        } catch (const std::exception& e) {
            logError("update: rollback: {}", e.what());
            whole = false;
        }
    }
    pruneEmptyFolders(folder, write);
    for (auto path = remove.rbegin(); path != remove.rend(); ++path) {
        try {
            const std::filesystem::path kept = joinRelative(backup, *path);
            const std::filesystem::path target = joinRelative(folder, *path);
            forgetHalfMove(target, kept);
            if (present(kept) && !present(target)) {
                moveFile(kept, target);
            }
        } catch (const std::exception& e) {
            logError("update: rollback: {}", e.what());
            whole = false;
        }
    }
    return whole;
}

InstallResult installPending(const std::filesystem::path& folder, const UpdateConfig& config, unsigned waitPid) {
    const std::filesystem::path updates = folder / ".update";
    // The update folder is the install's own: one that leads elsewhere is neither read nor changed.
    std::error_code linkError;
    if (std::filesystem::is_symlink(updates, linkError)) {
        logWarn("update: {} is a link: not used", updates.string());
        return {};
    }
    if (!present(updates / "ready.json") && !present(updates / "apply.json")) {
        std::error_code ignored;
        if (present(updates / "old")) {
            removeTree(updates / "old", ignored);
        }
        return {};
    }
    if (waitPid != 0 && waitForProcessEnd(waitPid, kWaitMs) == ProcessWait::TimedOut) {
        logWarn("update: process {} still running after 30 s", waitPid);
    }
    InstallResult result;
    try {
        return install(folder, config, result);
    } catch (const std::exception& e) {
        logError("update: {}", e.what());
        result.code = 3;
        result.error = e.what();
        return result;
    }
}

}  // namespace vexa::update
