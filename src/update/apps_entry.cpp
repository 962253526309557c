/*
 * Brings the install's entry in uninstall.json up to date: the whole list is read, each check that
 * fails returns without a word, and the list is written back with two members of one entry
 * changed.
 */
#include "update/apps_entry.h"

#include "core/base/log.h"
#include "platform/app_data.h"
#include "update/install_ops.h"

#include <nlohmann/json.hpp>

namespace vexa::update {

void updateAppsEntry(const std::filesystem::path& installDir, const std::string& product, const std::string& version,
                     uint32_t sizeKb) {
    const std::filesystem::path file = appDataFolder() / "uninstall.json";
    std::error_code missing;
    if (!std::filesystem::exists(file, missing)) {
        return;
    }
    // Exceptions are off: broken text gives a discarded value, which is no object, so the next
    // check returns.
    nlohmann::json list = nlohmann::json::parse(readFileText(file), nullptr, false);
    if (!list.is_object() || !list.contains(product) || !list[product].is_object()) {
        return;
    }
    nlohmann::json& entry = list[product];
    const auto location = entry.find("InstallLocation");
    if (location == entry.end() || !location->is_string()) {
        return;
    }
    std::error_code different;
    // Compares the folders on disk, so another spelling of the same path still matches.
    if (!std::filesystem::equivalent(location->get<std::string>(), installDir, different) || different) {
        return;
    }
    entry["DisplayVersion"] = version;
    entry["EstimatedSize"] = sizeKb;
    writeFileAtomic(file, list.dump(1) + "\n");
    logInfo("update: the Apps list says {}", version);
}

}  // namespace vexa::update
