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

// What the start-up install did. code: 0 nothing installed, 1 installed now (start the new
// executable), 2 installed by the process before this one, 3 failed (or given up), 4 waits for
// the other copies of the game to end.
struct InstallResult {
    int32_t code = 0;
    std::string version;  // the version being installed
    std::string from;     // the version installed before it
    std::string error;    // with code 3: the reason, or "gave up"
};

}  // namespace vexa::update
