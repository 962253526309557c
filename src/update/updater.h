// update::Updater: the self-updater the run makes at start and the menu asks for its state.
// This build has no update service to talk to, so the updater never goes into service.
#pragma once

#include "core/base/update_config.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vexa::update {

class Updater {
public:
    Updater(const UpdateConfig& config, std::filesystem::path installDir, const std::string& channel,
            const std::string& language);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // 0: not in service (the run then keeps it out of the context).
    int32_t state() const { return state_.load(); }
    // Keeps the start-up install's result for the menu's notice.
    void setInstallResult(const InstallResult& result);
    // Begins the update check, at most once.
    void start();

private:
    UpdateConfig config_;
    std::filesystem::path installDir_;
    std::string channel_;
    std::string language_;
    InstallResult installResult_;    // what the start-up install did
    std::atomic<int32_t> state_{0};  // 0 off
    bool started_ = false;           // start was called
};

}  // namespace vexa::update
