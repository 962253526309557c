// GameContext: the per-run hub every state receives. Plain pointers to the services the run
// owns, the game in progress, the next-state slot, the run's requests and hooks, and copies of
// the edition's AppConfig values that the states read.
#pragma once

#include "core/base/app_config.h"
#include "core/base/gameplay_changes.h"
#include "state/game_state.h"
#include "core/math/mat4.h"
#include "render/render_world.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexa {

class Window;
class Assets;
class Audio;
class Input;
class Localization;
class FrameTimer;
struct Settings;
namespace gl {
class TextureCache;
}
namespace update {
class Updater;
}
namespace frontend {
class StageBackdrop;
}

struct GameContext {
    // One player of the game in progress.
    struct PlayerSlot {
        std::string hero;       // the hero's name
        std::string skin;
        int32_t life = 0;       // 100 at a new game; the stage writes the remainder back
        int32_t points = 0;
        int32_t lives = 0;      // the settings' "lives" at a new game
        int32_t continues = 0;  // the settings' "credits" at a new game
        bool active = false;
    };

    // The game in progress; the menu replaces it whole at a new game.
    struct Game {
        int32_t playerCount = 1;
        PlayerSlot players[4];
        int32_t stageIndex = 0;       // index in flow::stageList()
        std::string musicToContinue;  // a stage's track, taken by a next stage playing "@continue"
    };

    // The main menu's scene, made by the frontend while the intro plays.
    struct MenuAhead {
        int32_t step = 0;  // 0 not begun, 1 placement read, 2 backdrop warmed, 3 finished or given up
        std::string stage;  // the stage shown behind the menu
        Mat4 placement;
        std::shared_ptr<frontend::StageBackdrop> backdrop;
        render::RenderWorld::Preload preload;  // what the backdrop needs warmed
    };

    using LoadingDraw = std::function<void(float progress)>;
    using ApplySettings = std::function<void()>;
    using PreloadHook = std::function<bool(const render::RenderWorld::Preload&, float& progress)>;

    GameContext() = default;
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    // Puts a state into the next-state slot; a state already waiting there is destroyed unseen.
    void setNextState(std::unique_ptr<GameState> state);
    // With VEXA_SHOTS set, asks for a numbered PNG in that folder at the end of this frame.
    void requestShot(const std::string& name);
    // Makes the copies of the edition's values that the states read (maxPlayers clamped to 1..4,
    // the option pointers null when the edition offers none). Gameplay changes are the run's.
    void copyConfig(const AppConfig& config);

    Window* window = nullptr;
    Assets* assets = nullptr;
    Audio* audio = nullptr;
    Input* input = nullptr;
    gl::TextureCache* textures = nullptr;
    Settings* settings = nullptr;
    Localization* localization = nullptr;
    FrameTimer* frameTimer = nullptr;
    render::RenderWorld* renderWorld = nullptr;
    Game game;
    std::filesystem::path settingsPath;    // where the settings are saved
    std::unique_ptr<GameState> nextState;  // the state that is to follow the current one
    bool quit = false;                     // no further frame begins
    int exitCode = 0;                      // the process's exit code after a normal shutdown
    bool restart = false;                  // start the executable again after shutdown
    update::Updater* updater = nullptr;    // only while the updater is in service
    std::string screenshotRequest;         // a PNG to write at the end of this frame (UTF-8)
    bool replayPlaying = false;            // frames go to the video capture only while set
    bool corpseFade = false;
    float corpseShade = 0.7f;
    GameplayChanges gameplayChanges;
    LoadingDraw loadingDraw;               // shows the loading page with a progress of 0..1
    std::string loadingStage;              // the stage being loaded or played
    const std::vector<AppConfig::GraphicsOption>* graphicsOptions = nullptr;
    const AppConfig::GraphicsOption* detailOption = nullptr;
    ApplySettings applySettings;           // hands the settings to the render pipeline
    PreloadHook preload;                   // warms the pipeline for a scene ahead of use
    bool warmAll = false;                  // warm everything at once
    bool displayModes = false;
    bool forceWidescreen = false;
    bool fixedPicture = false;
    float menuTweenScale = 1.0f;
    bool optionPanels = false;
    int32_t maxPlayers = 4;                // 1..4
    AppConfig::DemoConfig demo;
    std::vector<AppConfig::CreditsLine> creditsLines;
    std::vector<std::string> introSplashes;
    std::string menuPicture;
    MenuAhead menuAhead;
};

}  // namespace vexa
