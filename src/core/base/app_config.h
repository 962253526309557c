// AppConfig: the edition's compiled-in identity, hooks, demo block and update block. The program
// entry fills one, and nothing changes it afterwards.
#pragma once

#include "core/base/gameplay_changes.h"
#include "core/base/update_config.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexa {

struct Settings;
struct GameContext;
class GameState;
namespace render {
class IRenderPipeline;
}

// A display size in pixels (a display mode, or the desktop's).
struct DisplayMode {
    int width = 0;
    int height = 0;
};

struct AppConfig {
    // One extra row of the graphics options page.
    struct GraphicsOption {
        std::string label;
        std::function<void(std::vector<std::string>&, GameContext&)> choices;
        std::function<int(GameContext&)> current;
        std::function<void(GameContext&, int)> choose;
    };

    // One line of the credits roll.
    struct CreditsLine {
        std::string key;
        float size = 0.0f;
        int32_t kind = 0;
    };

    // The demo block, copied whole into GameContext.
    struct DemoConfig {
        bool demo = false;
        bool heroMax = true;
        bool heroAlfred = true;
        bool heroBruce = true;
        bool heroLisa = true;
        int32_t players = 0;      // 0 or less: maxPlayers
        bool network = true;
        std::string endsAfter;    // the stage whose story chapter ends the demo
        std::string movesBefore;  // the stage before which the moves page is shown
    };

    using PipelineMaker = std::function<std::unique_ptr<render::IRenderPipeline>(const std::string&, Settings&)>;
    using StateMaker = std::function<std::unique_ptr<GameState>(GameContext&, const std::string&)>;

    std::string name = "TheVexa";
    std::string title = "The Vexa";
    std::filesystem::path assetsDir;       // used when "--assets" is absent; empty: search
    std::filesystem::path heroOverlayDir;  // overlay folder searched before the asset folder
    bool corpseFade = false;
    float corpseShade = 0.7f;
    GameplayChanges gameplayChanges;
    std::vector<std::string> pipelines = {"classic"};
    PipelineMaker makePipeline;
    std::function<void(Settings&)> onDefaultSettings;
    std::function<void(Settings&, const std::vector<DisplayMode>&, DisplayMode)> onFirstRun;
    std::function<void(Settings&)> onFirstRunWindow;
    std::vector<std::filesystem::path> fontMetricsFiles;
    StateMaker makeState;
    std::vector<GraphicsOption> graphicsOptions;
    GraphicsOption detailOption;
    bool displayModes = false;
    bool fullscreenFirstRun = false;
    std::vector<std::string> windowedStates;
    bool forceWidescreen = false;
    bool fixedPicture = false;
    float menuTweenScale = 1.0f;
    bool optionPanels = false;
    int32_t maxPlayers = 4;
    DemoConfig demo;
    std::vector<CreditsLine> creditsLines;
    std::vector<std::string> introSplashes;
    std::string menuPicture;
    update::UpdateConfig update;
};

// The demo edition's configuration, as its program entry fills it.
AppConfig demoConfig();

}  // namespace vexa
