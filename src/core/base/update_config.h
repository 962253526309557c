// The update block of AppConfig and the result of the start-up install, shared by the run and
// the self-updater.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::update {

struct UpdateConfig {
    std::string product;                   // product id of the update channel
    std::string baseUrl;                   // HTTPS address ending in "/updates/"
    std::vector<std::string> trustedKeys;  // Ed25519 public keys, 64 hex digits each

    // Only a complete block enables the start-up install and the updater.
    bool complete() const { return !product.empty() && !baseUrl.empty() && !trustedKeys.empty(); }
};

struct InstallResult {
    int32_t code = 0;      // 1 when an update was installed at this start, else 0
    std::string version;   // the version installed
    std::string replaced;  // the version it replaced
    std::string text;      // an error text, when there is one
};

}  // namespace vexa::update
