// The start-up install of a staged update: put in place under a journal with backups, rolled
// back when a start finds it cut off, given up after three attempts.
#pragma once

#include "core/base/update_config.h"
#include "update/install_ops.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vexa::update {

// Runs before anything else of the game: waits (at most 30 s) for waitPid to end when something
// is staged, finishes or rolls back a journal, and installs .update/ready.json's release. Logs
// its own lines and never throws.
InstallResult installPending(const std::filesystem::path& folder, const UpdateConfig& config, unsigned waitPid);

// Moves the install's files back from the backup folder and the new ones back to staging, from
// the last path to the first; safe to run again over a partly rolled-back install. False when a
// move failed: the backups still hold files, and the journal must stay for the next start.
bool rollbackInstall(const std::filesystem::path& folder, const std::filesystem::path& staging,
                     const std::vector<std::string>& write, const std::vector<std::string>& remove);

}  // namespace vexa::update
