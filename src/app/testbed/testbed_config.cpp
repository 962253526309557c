#include "app/testbed/testbed_config.h"

namespace vexa::testbed {

AppConfig testbedConfig() {
    AppConfig config = demoConfig();
    return config;
}

}  // namespace vexa::testbed
