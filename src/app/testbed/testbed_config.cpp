#include "app/testbed/testbed_config.h"

#include "app/testbed/loading_test_pipeline.h"
#include "app/testbed/test_states.h"
#include "platform/process.h"

#include <cstdlib>

namespace vexa::testbed {

AppConfig testbedConfig() {
    AppConfig config = demoConfig();
    config.makeState = makeTestState;
    // A second pipeline that shows the loading screen, so the loading page, its key waits and the
    // pipeline switch run in tests.
    config.pipelines = {"classic", "loading"};
    config.makePipeline = makeTestbedPipeline;
    // The demo block stays the demo's (the same demo line) unless a test names the stage before
    // which the moves page is shown.
    if (const char* stage = std::getenv("VEXA_TESTBED_MOVES_BEFORE")) {
        config.demo.movesBefore = stage;
    }
    // The pack's metrics for the HUD font, so proportional text is drawn for real.
    config.fontMetricsFiles = {executableFile().parent_path() / "data" / "TheVexa" / "assets" / "fonts" /
                               "panels1.json"};
    // The content pack's overlay folder beside its asset folder, so the overlay roads are run.
    config.heroOverlayDir = executableFile().parent_path() / "data" / "TheVexa" / "overlay";
    return config;
}

}  // namespace vexa::testbed
