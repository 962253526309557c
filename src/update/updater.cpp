#include "update/updater.h"

#include <utility>

namespace vexa::update {

Updater::Updater(const UpdateConfig& config, std::filesystem::path installDir, const std::string& channel,
                 const std::string& language)
    : config_(config), installDir_(std::move(installDir)), channel_(channel), language_(language) {}

Updater::~Updater() = default;

void Updater::setInstallResult(const InstallResult& result) {
    installResult_ = result;
}

void Updater::start() {
    started_ = true;
}

}  // namespace vexa::update
