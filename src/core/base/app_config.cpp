#include "core/base/app_config.h"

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
    const std::string key = VEXA_UPDATE_PUBLIC_KEY;
    if (!key.empty()) {
        config.update.trustedKeys.push_back(key);
    }
    return config;
}

}  // namespace vexa
