// The story screen: a chapter's pictures with typed captions, then the story map on which the
// won part of the city lights up while the points are counted (story_map.cpp, points_tally.cpp);
// chapter 5 ends with the credits roll, and mode 6 is the credits roll alone (credits_roll.cpp).
#pragma once

#include "core/math/vec3.h"
#include "frontend/fade_timer.h"
#include "frontend/material_overrides.h"
#include "frontend/menu_keys.h"
#include "frontend/node_drawer.h"
#include "models/material.h"
#include "models/model_data.h"
#include "render/font.h"
#include "state/game_state.h"

#include <memory>
#include <string>
#include <vector>

namespace vexa::gl {
class Texture;
}
namespace vexa::render {
struct MeshInstance;
}

namespace vexa::frontend {

constexpr int CreditsMode = 6;

class StoryState : public GameState {
public:
    // The screen's phases.
    enum Phase : int { Pictures = 0, Map = 1, Credits = 2, Ended = 3 };
    // The tally's steps.
    enum TallyStep : int { CountingStage = 0, CountingLife = 1, TallyDone = 2 };

    explicit StoryState(int mode);

    const char* name() const override { return mode == CreditsMode ? "credits" : "story"; }
    void enter(GameContext& context) override;
    void exit(GameContext& context) override;
    void update(GameContext& context, float dt, float k) override;
    void render(GameContext& context) override;

    // Ends the screen: a chapter hands over to the flow, the credits go to the menu or close.
    void leave(GameContext& context);
    // Loads the story map, its water frames and node lists, and starts the tally's sound.
    void loadMap(GameContext& context);
    // The map, its lights and the tally's texts.
    void drawPoints(GameContext& context);
    // The credits rows and the logo.
    void drawCredits(GameContext& context);

    // The extra-life rule: crossing a multiple of 300,000 points gives one life.
    static bool earnsLife(int before, int after);
    // The key of a tally row's name: its hero's, or the table's hero of the row modulo 4.
    static std::string heroRowKey(const std::string& hero, int row);

    int mode;                                // the chapter 0..5, or 6 for the credits
    int phase = Pictures;
    int tallyStep = CountingStage;
    int pictureCount = 0;
    int pictureIndex = 0;
    std::vector<std::string> pictures;       // the chapter's picture names
    FadeTimer fade;
    gl::Texture* picture = nullptr;          // from the texture cache
    float typeTimer = 0.0f;
    int typed = 0;                           // caption characters shown
    float scroll = 500.0f;                   // the credits roll's top
    gl::Texture* logo = nullptr;             // "zelkologo.bmp"
    bool mapLoaded = false;
    std::unique_ptr<scene::Model> map;
    NodeDrawer mapDrawer;
    MaterialOverrides overrides;
    std::string title;
    std::string nextStageName;

    // The points tally.
    int stageBonus = 0;
    int stageBonusLeft = 0;
    int shownPoints[4] = {};
    int lifeBonus[4] = {};
    float slide = 0.0f;                      // the title's slide out, 0..640
    float doneWait = 0.0f;
    float pulse = 1.0f;                      // the title's red level
    float countCarry = 0.0f;                 // the fraction of a point carried to the next frame
    float mapClock = 0.0f;
    float doneClock = 0.0f;
    bool pulseRising = false;

    // The map camera, gliding from its start to its end once the tally is done.
    Vec3 eyeEnd;
    Vec3 eye;
    Vec3 targetEnd;
    Vec3 target;
    scene::Material mapMaterials[5];         // current and finished buildings and arrows, floors
    int materialPulseRising = 0;

    // Map nodes per chapter, -1 when absent.
    int houseNodes[6];
    int greenNodes[6];
    int roadNodes[6];
    int pavementNodes[6];
    int concreteNodes[6];
    int otherNodes[6];
    int arrowNodes[6];
    int chapterState[6] = {};                // 0 not yet played, 1 current, 2 finished
    bool arrowShown[6] = {};
    std::vector<int> waterNodes;
    std::vector<int> floorNodes;
    gl::Texture* waterFrames[13] = {};
    int waterFrame = 0;
    float waterTimer = 0.0f;
    int tallySound = -1;
    int tallyVoice = -1;

    MenuKeys keys;
    render::Font fontA;                      // "text1.tga" at 1.0
    render::Font fontB;                      // "text1.tga" at 1.5
    render::Font fontC;                      // the panels font, for the prompt
    bool continuePrompt = false;
    float promptClock = 0.0f;
    bool autoAdvance = false;
    int shotPicture = -1;                    // the last picture shot
    bool shotMap = false;
    bool shotCredits = false;
    bool shotLogo = false;

private:
    void showPicture(GameContext& context, int index);
    std::string caption(GameContext& context) const;
    void updatePictures(GameContext& context, float dt);
    void takeShots(GameContext& context);
    std::string shotBase() const;

    // The tally (points_tally.cpp).
    void setUpPoints(GameContext& context);
    void updateTally(GameContext& context, float dt, float k);
    void finishStageBonus(GameContext& context);
    void finishTally(GameContext& context);
    void glide(float k);
    void pulseMaterials(float k);
    // The points line of a player, the translation unformatted when it does not take two numbers.
    std::string pointsLine(GameContext& context, const std::string& key, int points, int bonus);
    // One warning per key whose text is shown as it stands.
    void warnFormatOnce(const std::string& key, const std::string& why);

    // The map's instances (story_map.cpp).
    bool keepInstance(int node) const;
    void restyleInstance(int node, render::MeshInstance& instance);

    // The credits roll (credits_roll.cpp).
    void updateCredits(GameContext& context, float k);

    std::vector<std::string> warnedFormats_;  // points keys whose text did not fit two numbers
};

}  // namespace vexa::frontend
