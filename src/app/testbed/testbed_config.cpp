#include "app/testbed/testbed_config.h"

#include "app/testbed/test_states.h"

namespace vexa::testbed {

AppConfig testbedConfig() {
    AppConfig config = demoConfig();
    config.makeState = makeTestState;
    return config;
}

}  // namespace vexa::testbed
