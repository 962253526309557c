// The install tests' runner: a small program that does what runGame does at start (the start-up
// install of a folder) and prints its result, so that each install runs in a process of its own
// whose executable the test chose. VEXA_TEST_KILL_AFTER=k ends it right after its k-th change of
// the file system; VEXA_TEST_LINK_MOVES=1 makes every move take the link-and-unlink road. "--count" prints the other running copies of this executable; "--sleep s"
// just waits.
#include "core/base/log.h"
#include "platform/durable_file.h"
#include "update/install.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int changes = 0;
int killAfter = 0;

void countChange() {
    ++changes;
    if (changes == killAfter) {
        std::_Exit(9);
    }
}

}  // namespace

int main(int argc, char** argv) {
    vexa::update::executablePath();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--count") {
        std::printf("copies=%d\n", vexa::update::otherCopiesRunning(vexa::update::executablePath()));
        return 0;
    }
    if (mode == "--sleep") {
        std::this_thread::sleep_for(std::chrono::seconds(argc > 2 ? std::atoi(argv[2]) : 30));
        return 0;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <install folder> <product> <wait pid>\n", argv[0]);
        return 2;
    }
    if (const char* kill = std::getenv("VEXA_TEST_KILL_AFTER")) {
        killAfter = std::atoi(kill);
    }
    if (const char* links = std::getenv("VEXA_TEST_LINK_MOVES"); links != nullptr && std::string(links) == "1") {
        vexa::setLinkMovesOnly(true);
    }
    vexa::setFileChangeHook(countChange);
    vexa::update::UpdateConfig config;
    config.product = argv[2];
    config.baseUrl = "https://updates.example.invalid/";
    config.trustedKeys = {std::string(64, '0')};
    const vexa::update::InstallResult result =
        vexa::update::installPending(argv[1], config, unsigned(std::strtoul(argv[3], nullptr, 10)));
    std::fflush(stderr);
    std::printf("code=%d\nversion=%s\nfrom=%s\nerror=%s\nchanges=%d\n", result.code, result.version.c_str(),
                result.from.c_str(), result.error.c_str(), changes);
    return 0;
}
