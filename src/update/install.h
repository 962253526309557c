// The start-up side of the self-updater: the arguments of a restart, the install folder, the
// install of a staged update, and starting the executable again.
#pragma once

#include "core/base/update_config.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vexa::update {

// The arguments after the program name, in order, without each argument equal to option and the
// valueCount arguments that follow it.
std::vector<std::string> argsWithout(int argc, char** argv, const std::string& option, int valueCount);

// VEXA_UPDATE_DIR when set and not empty, else the executable's folder; empty when that folder
// holds no installed.json (not an installed copy).
std::filesystem::path installFolder();

// The start-up install of a staged update. Nothing is staged by this build yet, so nothing is
// installed: code 0.
InstallResult installPending(const std::filesystem::path& folder, const UpdateConfig& config, unsigned waitPid);

// The running executable's full path.
std::filesystem::path executablePath();

// Starts exe again with args, followed by "--update-wait" and this process's id when addWait.
// Logs the start or the failure; true when the process was started.
bool restartSelf(const std::filesystem::path& exe, const std::vector<std::string>& args, bool addWait);

}  // namespace vexa::update
