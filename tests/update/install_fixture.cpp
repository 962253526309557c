/*
 * Lays out on disk what a finished download leaves for the installer, runs the installer as a
 * separate process and turns the result into values that tests can compare. The constructor writes
 * the old release, stages the differences to the new one and describes them in ready.json. run()
 * then starts the runner on that folder and picks its fields out of the printed text. snapshot()
 * reads the tree back in the same form that before() and after() compute, so a test can tell with
 * one comparison whether an install was completed, undone or left halfway.
 */
#include "update/install_fixture.h"

#include "update/release_fixture.h"
#include "update/update_formats.h"
#include "update/update_hash.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace vexa::update::test {

namespace {

// Together the two sets hold each kind of change: data/a.txt differs, data/gone.txt disappears,
// data/b/new.txt is added and keep.txt stays the same.
const std::map<std::string, std::string> kOld = {
    {"data/a.txt", "old a"}, {"data/gone.txt", "gone"}, {"keep.txt", "keep"}};
const std::map<std::string, std::string> kNew = {
    {"data/a.txt", "new a"}, {"data/b/new.txt", "new file"}, {"keep.txt", "keep"}};

// The two lists are generated from the same version and files as the tree, so comparing snapshots
// also checks their exact bytes.
Snapshot release(const std::string& version, const std::map<std::string, std::string>& files) {
    Snapshot snapshot(files.begin(), files.end());
    snapshot["installed.json"] = writeInstalledJson(ReleaseServer::manifest(version, files));
    snapshot["installed.txt"] = writeInstalledTxt(ReleaseServer::manifest(version, files));
    return snapshot;
}

// Returns the rest of the first line that starts with "name=", or an empty string if there is
// none. From "code=3" and "version=1.0.1" on two lines, "version" gives 1.0.1. The '=' is part of
// the search, so a longer name with the same start does not match.
std::string field(const std::string& out, const std::string& name) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(name + "=", 0) == 0) {
            return line.substr(name.size() + 1);
        }
    }
    return {};
}

// The error_code form of is_directory() reports a missing /dev/shm as false and does not throw;
// the normal temporary folder is used then.
std::filesystem::path baseFolder(bool inMemory) {
    std::error_code error;
    return inMemory && std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm")
                                                                         : std::filesystem::temp_directory_path();
}

}  // namespace

InstallFixture::InstallFixture() : InstallFixture(kOld, kNew) {}

// The members are initialised in the order the header declares them, and the paths are built from
// dir_, so dir_ has to stay declared first.
InstallFixture::InstallFixture(const Files& oldFiles, const Files& newFiles, bool inMemory)
    : dir_(baseFolder(inMemory)), install_(dir_ / "install"), runner_(dir_ / "runner" / "update-install-runner"),
      appData_(dir_ / "appdata"), old_(oldFiles), new_(newFiles) {
    std::filesystem::create_directories(runner_.parent_path());
    std::filesystem::create_directories(appData_);
    // A link of its own is a path of its own, which is what the search for running copies compares.
    std::error_code linkError;
    std::filesystem::create_hard_link(vexa::test::buildFile("update-install-runner"), runner_, linkError);
    // A hard link cannot cross file systems, which happens when the fixture lives in /dev/shm and
    // the build does not. A full copy serves then, and it also has a path of its own.
    if (linkError) {
        std::filesystem::copy_file(vexa::test::buildFile("update-install-runner"), runner_);
    }
    for (const auto& [path, bytes] : before()) {
        vexa::test::writeFile(install_ / path, bytes);
    }
    // What the download stages: each new or changed file, then the two lists.
    const Snapshot next = after();
    // Made as arrays from the start, because a default json value is null and an empty list would
    // be written as null and not as [].
    nlohmann::json write = nlohmann::json::array();
    nlohmann::json remove = nlohmann::json::array();
    for (const auto& [path, bytes] : new_) {
        const auto was = old_.find(path);
        // An unchanged file is neither staged nor listed. The default sets give data/a.txt and
        // data/b/new.txt to write and data/gone.txt to remove.
        if (was == old_.end() || was->second != bytes) {
            vexa::test::writeFile(staging() / path, bytes);
            write.push_back(path);
        }
    }
    // The lists go in after the release's own files, so they are the last entries of "write".
    for (const std::string path : {"installed.json", "installed.txt"}) {
        vexa::test::writeFile(staging() / path, next.at(path));
        write.push_back(path);
    }
    for (const auto& [path, bytes] : old_) {
        if (new_.count(path) == 0) {
            remove.push_back(path);
        }
    }
    const nlohmann::json ready = {{"product", "TheVexaDemo"}, {"version", "1.0.1"}, {"from", "1.0.0"},
                                  {"write", write}, {"remove", remove}, {"attempts", 0}};
    vexa::test::writeFile(updates() / "ready.json", ready.dump(1));
}

RunnerResult InstallFixture::run(int killAfter, unsigned waitPid, const std::map<std::string, std::string>& env) {
    std::map<std::string, std::string> all = env;
    // Set on each run, even without a cut, so that a value in the test's own environment does not
    // reach the runner. This and APPDATA are put in after the caller's map and win over it.
    all["VEXA_TEST_KILL_AFTER"] = killAfter > 0 ? std::to_string(killAfter) : "";
    all["APPDATA"] = appData_.string();
    const vexa::test::ProcessResult process = vexa::test::runProcess(
        {runner_.string(), install_.string(), "TheVexaDemo", std::to_string(waitPid)}, dir_.path(), all, 60);
    RunnerResult result;
    result.exitCode = process.exitCode;
    result.log = process.out + process.err;
    // A runner that was cut has no result to report, and atoi() would turn its missing line into
    // 0. The exit code is therefore checked first, and -1 marks a run without a result.
    result.code = process.exitCode == 0 ? std::atoi(field(process.out, "code").c_str()) : -1;
    result.version = field(process.out, "version");
    result.from = field(process.out, "from");
    result.error = field(process.out, "error");
    // Read after a cut too; a missing line gives 0.
    result.changes = std::atoi(field(process.out, "changes").c_str());
    return result;
}

Snapshot InstallFixture::snapshot() const {
    Snapshot snapshot;
    for (auto it = std::filesystem::recursive_directory_iterator(install_);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::string relative = std::filesystem::relative(it->path(), install_).generic_string();
        if (relative == ".update") {
            // Keeps the iterator from going down into the folder, so the updater's own files stay
            // out of the comparison. The relative path is compared, so only the .update at the top
            // is left out.
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) {
            snapshot[relative] = vexa::test::readFile(it->path());
        } else if (it->is_directory() && std::filesystem::is_empty(it->path())) {
            // A folder with files in it shows through their paths. Only an empty one needs an
            // entry, so that a folder the install should have removed makes the snapshots differ.
            snapshot[relative + "/"] = "";
        }
    }
    return snapshot;
}

Snapshot InstallFixture::before() const {
    return release("1.0.0", old_);
}

Snapshot InstallFixture::after() const {
    return release("1.0.1", new_);
}

Snapshot InstallFixture::oldRelease() {
    return release("1.0.0", kOld);
}

Snapshot InstallFixture::newRelease() {
    return release("1.0.1", kNew);
}

// The value is JSON text, so a string brings its own quotes: "1.0.2" with them, but 3 without. A
// key that is not there yet is added, and text that does not parse throws.
void InstallFixture::setReady(const std::string& key, const std::string& jsonValue) {
    nlohmann::json ready = nlohmann::json::parse(vexa::test::readFile(updates() / "ready.json"));
    ready[key] = nlohmann::json::parse(jsonValue);
    vexa::test::writeFile(updates() / "ready.json", ready.dump(1));
}

std::string InstallFixture::installedJson(const std::string& version, const std::map<std::string, std::string>& files) {
    return writeInstalledJson(ReleaseServer::manifest(version, files));
}

}  // namespace vexa::update::test
