#include "app/testbed/testbed_config.h"

#include "app/testbed/loading_test_pipeline.h"
#include "app/testbed/test_states.h"
#include "core/base/log.h"
#include "platform/process.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace vexa::testbed {
namespace {

// An edition option of the testbed over a value of its own: its choices and the chosen index.
AppConfig::GraphicsOption testOption(const char* label, std::vector<std::string> values, int* chosen) {
    AppConfig::GraphicsOption option;
    option.label = label;
    if (!values.empty()) {
        option.choices = [values](std::vector<std::string>& out, GameContext&) { out = values; };
    }
    option.current = [chosen](GameContext&) { return *chosen; };
    option.choose = [chosen, label](GameContext&, int index) {
        *chosen = index;
        logInfo("testbed: {} {}", label, index);
    };
    return option;
}

int detailChoice = 1;
int filterChoice = 0;
int emptyChoice = 0;

// The edition flags a test can turn on, each with what it changes.
struct EditionFlag {
    const char* name;
    std::function<void(AppConfig&)> change;
};

const std::vector<EditionFlag>& editionFlags() {
    static const std::vector<EditionFlag> flags = {
        {"nodemo", [](AppConfig& config) { config.demo.demo = false; }},
        {"credits", [](AppConfig& config) { config.creditsLines = {{"credits.staff", 0.0f, 0}}; }},
        {"prompt", [](AppConfig& config) { config.gameplayChanges.continuePrompt = true; }},
        {"splashes", [](AppConfig& config) { config.introSplashes = {"splash_missing.bmp", "splash_vexa.bmp"}; }},
        {"players2", [](AppConfig& config) { config.maxPlayers = 2; }},
        {"logo", [](AppConfig& config) { config.menuPicture = "menu_corner.tga"; }},
        {"spread", [](AppConfig& config) { config.menuTweenScale = 0.5f; }},
        {"panels", [](AppConfig& config) { config.optionPanels = true; }},
        {"fixed",
         [](AppConfig& config) {
             config.forceWidescreen = true;
             config.fixedPicture = true;
         }},
        {"modes", [](AppConfig& config) { config.displayModes = true; }},
        {"detail",
         [](AppConfig& config) { config.detailOption = testOption("DETAIL", {"LOW", "MEDIUM", "HIGH"}, &detailChoice); }},
        {"options",
         [](AppConfig& config) {
             config.graphicsOptions = {testOption("FILTER", {"OFF", "ON"}, &filterChoice),
                                       testOption("EMPTY", {}, &emptyChoice)};
         }},
    };
    return flags;
}

}  // namespace

void applyEditionFlags(AppConfig& config, const std::string& list) {
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string flag = list.substr(start, comma - start);
        start = comma + 1;
        if (flag.empty()) {
            continue;
        }
        bool known = false;
        for (const EditionFlag& entry : editionFlags()) {
            if (flag == entry.name) {
                entry.change(config);
                known = true;
            }
        }
        if (!known) {
            logWarn("testbed: unknown edition flag '{}'", flag);
        }
    }
}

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
    // The first-run hooks say when they run and what they were given, so the first-run road is
    // seen from outside.
    config.onFirstRun = [](Settings&, const std::vector<DisplayMode>& modes, DisplayMode desktop) {
        logInfo("testbed: first run: {} display modes, the desktop {}x{}", modes.size(), desktop.width,
                desktop.height);
    };
    config.onFirstRunWindow = [](Settings&) { logInfo("testbed: first run: the window is made"); };
    if (const char* flags = std::getenv("VEXA_TESTBED_EDITION")) {
        applyEditionFlags(config, flags);
    }
    // A complete update block, so that a testbed copied into an install runs the start-up install:
    // the build's service when it names one, else an address that never resolves and a key that
    // no signature matches. Without installed.json beside it the testbed stays out of updates.
    if (!config.update.complete()) {
        config.update.baseUrl = "https://updates.thevexa.invalid/updates/";
        config.update.trustedKeys = {std::string(64, '0')};
    }
    return config;
}

}  // namespace vexa::testbed
