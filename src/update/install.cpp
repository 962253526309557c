#include "update/install.h"

#include "core/base/log.h"
#include "platform/process.h"

#include <cstdlib>
#include <system_error>

namespace vexa::update {

std::vector<std::string> argsWithout(int argc, char** argv, const std::string& option, int valueCount) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (option == argv[i]) {
            i += valueCount;
            continue;
        }
        args.emplace_back(argv[i]);
    }
    return args;
}

std::filesystem::path installFolder() {
    const char* dir = std::getenv("VEXA_UPDATE_DIR");
    std::filesystem::path folder = (dir != nullptr && *dir != '\0') ? std::filesystem::path(dir)
                                                                      : executablePath().parent_path();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_regular_file(folder / "installed.json", error)) {
        return {};
    }
    return folder;
}

InstallResult installPending(const std::filesystem::path&, const UpdateConfig&, unsigned) {
    return {};
}

std::filesystem::path executablePath() {
    return executableFile();
}

bool restartSelf(const std::filesystem::path& exe, const std::vector<std::string>& args, bool addWait) {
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
    logInfo("update: started {} again", exe.string());
    return true;
}

}  // namespace vexa::update
