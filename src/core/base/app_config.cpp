#include "core/base/app_config.h"

#include <algorithm>
#include <string>

namespace vexa {

AppConfig demoConfig() {
    AppConfig config;
    config.name = "TheVexaDemo";
    config.title = "The Vexa - Demo";

    config.demo.demo = true;
    config.demo.heroMax = true;
    config.demo.heroAlfred = true;
    config.demo.heroBruce = false;
    config.demo.heroLisa = false;
    config.demo.players = 1;
    config.demo.network = false;
    config.demo.endsAfter = "stage1b";

    config.fullscreenFirstRun = true;

    // The update service is a setting of the build; an empty address or key leaves the block
    // incomplete, and then the game neither installs nor checks for updates.
    config.update.product = "TheVexaDemo";
    config.update.baseUrl = VEXA_UPDATE_BASE_URL;
    // A comma-separated list, so a signing key can be rotated: releases signed by either verify.
    const std::string keys = VEXA_UPDATE_PUBLIC_KEY;
    for (size_t start = 0; start < keys.size();) {
        const size_t comma = std::min(keys.find(',', start), keys.size());
        if (comma > start) {
            config.update.trustedKeys.push_back(keys.substr(start, comma - start));
        }
        start = comma + 1;
    }
    return config;
}

}  // namespace vexa
