#include "app/testbed/testbed_config.h"

#include "app/testbed/loading_test_pipeline.h"
#include "app/testbed/test_states.h"
#include "platform/process.h"

namespace vexa::testbed {

AppConfig testbedConfig() {
    AppConfig config = demoConfig();
    config.makeState = makeTestState;
    // A second pipeline that shows the loading screen, and the moves page before the first stage,
    // so the loading page, its key waits and the pipeline switch run in tests.
    config.pipelines = {"classic", "loading"};
    config.makePipeline = makeTestbedPipeline;
    config.demo.movesBefore = "stage1";
    // The pack's metrics for the HUD font, so proportional text is drawn for real.
    config.fontMetricsFiles = {executableFile().parent_path() / "data" / "TheVexa" / "assets" / "fonts" /
                               "panels1.json"};
    // The content pack's overlay folder beside its asset folder, so the overlay roads are run.
    config.heroOverlayDir = executableFile().parent_path() / "data" / "TheVexa" / "overlay";
    return config;
}

}  // namespace vexa::testbed
