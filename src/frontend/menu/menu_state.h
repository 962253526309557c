// The main menu: a small 3D set (doors, the hanging title, turning bars, knobs, a spotlight and
// its beam) seen through one camera, with text rows over it. Seventeen pages share one frame: one
// page takes the input and one draws its rows, and the set's motions gate both.
#pragma once

#include "core/base/app_config.h"
#include "core/window/window.h"
#include "frontend/frontend_script.h"
#include "frontend/material_overrides.h"
#include "frontend/menu/hero_preview.h"
#include "frontend/menu/menu_codes.h"
#include "frontend/menu/menu_gauge.h"
#include "frontend/menu/options_scene.h"
#include "frontend/menu_keys.h"
#include "frontend/selection/selection_scene.h"
#include "render/font.h"
#include "render/render_world.h"
#include "state/game_state.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::gl {
class Texture;
}

namespace vexa::frontend {

// The pages, by number.
enum MenuPage : int {
    TitlePage = 0,
    MainPage = 1,
    GameTypePage = 2,
    HeroSelectionPage = 3,
    PlayersPage = 4,
    NewGamePage = 5,
    OptionsPage = 6,
    ControlsBarPage = 7,
    ControlListPage = 8,
    LastWordsPage = 9,
    GameOptionsPage = 10,
    BindingPage = 11,
    GraphicsPage = 12,
    MusicPage = 13,
    VideoModePage = 14,
    NetworkPage = 15,
    ExtraOptionPage = 16,
};

// The stars a trait may show: the j-th stands at 5 + 9j past its column's x, and the fourth ends
// (a star's cell is 13.3 wide) before the next hero's labels, 48 past it.
constexpr int kMaxTraitStars = 4;

// A hero's shown name and its three bars in the hero selection.
struct HeroTraits {
    std::string name;
    int power = 0;
    int speed = 0;
    int technique = 0;
};

// One entry of the video mode list; width 0 stands for the other mode (fullscreen at the
// desktop's size, or back to the window).
struct VideoMode {
    int width = 0;
    int height = 0;
    bool fullscreen = false;
};

// A key's name on the controls page, in the menu font's letters.
std::string keyLabel(int scancode);

// The update offer's text helpers (menu_update_offer.cpp).
// Every "{v}", then every "{a}", then every "{b}" replaced: texts are never used as formats.
std::string fillPlaceholders(std::string text, const std::string& v, const std::string& a, const std::string& b);
// Bytes as MiB: one decimal below 10 (never below 0.1), whole from 10 on.
std::string sizeText(uint64_t bytes);
// Upper case, only the given letters, spaces and newlines; "-" and tabs become spaces and the
// accented vowels a letter and an apostrophe.
std::string toMenuLetters(std::string_view text, std::string_view letters);
// Lines no wider than maxWidth, words kept whole; a newline always ends a line.
std::vector<std::string> wrapText(std::string_view text, const render::Font& font, float spacing, float maxWidth);
// Of five lines or more the first four, the fourth ending in "...".
void keepFourLines(std::vector<std::string>& lines);
// The offer box shows for an offer not put off, or a staged update whose restart was not put off.
bool offerShowsFor(int state, bool later, bool laterReady);

// The built-in traits, then the "traits" of raw/characters/<Display>.raw.json when readable; each
// value held to 0..kMaxTraitStars, with one warning for the hero when any was not.
HeroTraits readHeroTraits(GameContext& context, int hero);

class MenuState : public GameState {
public:
    explicit MenuState(int mode);
    ~MenuState() override;

    const char* name() const override { return "menu"; }
    void enter(GameContext& context) override;
    void exit(GameContext& context) override;
    void update(GameContext& context, float dt, float k) override;
    void render(GameContext& context) override;

    // The page machine.
    void dispatchPage(GameContext& context, float dt);
    void runCommands(GameContext& context, const std::vector<std::string>& commands);
    void returnToCarousel(int bar, float titleSpeed);
    void saveAndApply(GameContext& context);
    bool busy() const;

    // Drawing helpers (menu_render.cpp).
    void drawRow(GameContext& context, int font, const std::string& text, float x, float y, float spacing,
                 uint32_t colour);
    void drawValue(GameContext& context, float x, float y, const std::string& text, float alpha, bool selected);
    void drawMenuPanel(GameContext& context, float x0, float y0, float x1, float y1, float alpha);
    // The text of a key in the player's language, without copying it.
    const std::string& text(GameContext& context, const std::string& key);
    // The Italian rows are longer: some pages start them further left.
    static bool italian(const GameContext& context);

    // The main pages (menu_main_pages.cpp).
    void titlePage(GameContext& context);
    void mainPage(GameContext& context);
    void gameTypePage(GameContext& context);
    void playersPage(GameContext& context);
    void newGame(GameContext& context);
    void networkPage(GameContext& context);
    void quit(GameContext& context, bool chosen);
    void backToMain();
    void backToGameType();
    void showNotInDemo(const std::string& what);
    void updateDemoNotices(GameContext& context, float dt);
    void drawTitlePage(GameContext& context);
    void drawNetworkPage(GameContext& context);
    void drawDemoNotice(GameContext& context);

    // The options pages (menu_options_pages.cpp): pages 6 to 8 and 10 to 16.
    void optionsPages(GameContext& context);
    void optionsPage(GameContext& context);
    void gameOptionsPage(GameContext& context);
    void graphicsPage(GameContext& context);
    void videoModePage(GameContext& context);
    void extraOptionPage(GameContext& context);
    void musicVolumePage(GameContext& context);
    void openSubpage();
    void leaveOptionPage();
    void addKnob(float y, float angle);
    float knobAngle(GameContext& context, int pageType, int row);
    float gaugeValue(GameContext& context, int row) const;
    float extraOptionFraction(GameContext& context);
    std::string detailLabel(GameContext& context, int value, int count);
    bool graphicsRowHidden(GameContext& context, int row) const;
    float gaugeRowY(GameContext& context, int row) const;
    void buildGaugeRows(GameContext& context, int pageType);
    void updateGaugeRows(GameContext& context, float dt);
    void videoModes(GameContext& context, std::vector<VideoMode>& modes) const;
    // The display's modes (largest first) as the list's fullscreen entries within 1 % of the
    // desktop's aspect (any aspect when it is 0), smallest first, then the window entry.
    static void appendDisplayModes(std::vector<VideoMode>& modes, const std::vector<DisplaySize>& sizes, float aspect);
    int currentVideoMode(GameContext& context, const std::vector<VideoMode>& modes) const;
    std::string videoModeLabel(GameContext& context, const std::vector<VideoMode>& modes, int index);
    void applyVideoMode(GameContext& context, const VideoMode& mode);
    void drawOptionRows(GameContext& context);
    void drawGameOptions(GameContext& context);
    void drawGraphicsPage(GameContext& context);
    void drawMusicVolume(GameContext& context);
    void drawBackRow(GameContext& context, float y, float g);

    // The controls (menu_controls.cpp).
    void controlsCarousel(GameContext& context);
    void controlList(GameContext& context);
    void bindingPage(GameContext& context);
    void bindingDone(GameContext& context, const std::string& what);
    void drawControls(GameContext& context);

    // The update offer (menu_update_offer.cpp).
    void handleUpdateOffer(GameContext& context);
    void drawUpdateOffer(GameContext& context);
    std::string menuText(GameContext& context, const std::string& key, const std::string& v, const std::string& a,
                         const std::string& b);
    void drawStatusLine(GameContext& context, int font, const std::string& line, float y, uint32_t colour,
                        float spacing);
    void drawOfferButton(GameContext& context, const std::string& label, float x, bool selected, float fade);

    // Scene motions shared by the pages.
    void swingIn(int bar);
    void swingOut(int bar, float angle);
    void turnBar(int bar, float angle);
    // Up and down over the rows 0..last with wrap-around: -1 up, +1 down, 0 neither.
    int stepCursor(int last);
    // Up and down over a bar's faces, the bar turning one face each way.
    void turnCarousel(int bar, int faces);
    // Up and down over the player counts (or players) and back on the players or controls bar.
    void turnPlayerBar(int bar, int sides);
    void openDoors(bool all);
    void setLight(float intensity, float cone);
    // The update offer takes page 1's input while it shows.
    bool offerShowing(GameContext& context) const;
    // The stage backdrop stands behind the hero selection (in place of the street) while it is open.
    bool backdropShown() const { return selection.backdrop != nullptr && streetShown; }

    // The page machine.
    int mode;
    int page = 0;
    int previousPage = 0;
    int shownPage = 0;
    int rowBlend = 0;
    int cursor = 0;
    int controlsPlayer = 0;
    int bindingRow = 0;
    bool transitionPending = false;
    bool backFromSelection = false;
    bool streetShown = false;
    bool networkUnavailableShown = false;
    bool commandBatch = false;
    bool actionLatch = true;
    float rowsAlpha = 1.0f;
    float cameraLift = 0.0f;
    float mouthTimer = 0.0f;
    float blinkTimer = 0.0f;
    float playerBlink[4] = {};
    bool gaugeLayout = false;
    float dimmer = 1.0f;
    float lightIntensity = 1.0f;
    float lightIntensityTarget = 1.0f;
    float spotAngle = 0.0f;
    float spotAngleTarget = 0.0f;
    float tintRed = 1.0f;
    float tintGreen = 1.0f;
    float tintRedRate = 0.001f;
    float tintGreenRate = 0.0015f;
    float wobble = 0.0f;
    int wobbleDirection = 1;
    int playerCount = 1;
    int heroChoice[4] = {};
    uint8_t heroLocked[4] = {};
    std::string skinNames[4][4];
    uint8_t keySnapshot[512] = {};
    uint8_t padSnapshot[32] = {};
    int videoModeCursor = 0;
    int extraOption = 0;
    int extraOptionCursor = 0;
    HeroTraits heroTraits[4];
    int maxPlayers = 4;
    int offerChoice = 0;
    float offerAlpha = 0.0f;
    float menuClock = 0.0f;
    int blockedObject = -1;
    float blockedHighlight = 0.0f;
    float noticeFlash = 0.0f;
    float noticeAlpha = 0.0f;

    // Texts and sounds.
    gl::Texture* atlas = nullptr;  // "omisc.tga": the menu fonts and the beam
    render::Font fonts[4];
    render::Font updateFont;
    bool hasUpdateFont = false;
    gl::Texture* cornerLogo = nullptr;
    int selectSound = -1;
    int moveSound = -1;
    gl::Texture* panelsTexture = nullptr;
    render::Font panelsFont;

    // The scene pieces.
    OptionsScene scene;
    MaterialOverrides overrides;
    MenuGauge gauge;
    std::vector<GaugeRow> gaugeRows;
    int gaugePage = 0;
    float gaugeTime = 0.0f;
    std::vector<std::unique_ptr<HeroPreview>> previews;         // the selection's heroes
    std::vector<std::unique_ptr<HeroPreview>> preloadPreviews;  // made only to be warmed
    SkinPictures skins[4];
    render::RenderWorld::Preload preload;  // the menu's own lists for the warming steps
    MenuKeys keys;
    FrontendScript script;
    MenuCodeDetector codes;

    std::vector<VideoMode> modeList;        // the video mode list, rebuilt as it is shown
    std::vector<std::string> optionChoices;  // an edition option's values, filled when asked

    // The hero selection's stage scene and markers.
    SelectionScene selection;

    // The warm-up of the selection scene.
    bool warming = false;
    float warmProgress = 0.0f;
    double warmLongestMs = 0.0;
    uint64_t warmStart = 0;

private:
    std::string videoModeValue(GameContext& context);
    std::string optionValue(GameContext& context, const AppConfig::GraphicsOption& option, int index);
    void loadResources(GameContext& context);
    void stepLight(float k);
    void readKeys(GameContext& context);
    void playSounds(GameContext& context);
    void play(GameContext& context, int sound) const;
    void settle(int limit);
    void chooseShownRows();
    void fadeRows(float dt, float k);

    // Rendering (menu_render.cpp).
    // With a stage behind (staged), its clear colour and ambient stay.
    void placeCamera(GameContext& context, const Vec3& eye, const Vec3& target, bool staged);
    // factor: the stage scene's spot factor, 1 without it.
    void addSpotLight(render::RenderWorld& world, float factor) const;
    void drawTweens(render::RenderWorld& world);
    void drawKnobs(render::RenderWorld& world);
    void drawStreet(render::RenderWorld& world);
    void drawPreviews(GameContext& context);
    void drawRows(GameContext& context);
    void drawBeam(render::RenderWorld& world, float factor) const;
    void restyle(render::MeshInstance& instance);

    // What the per-instance callback of drawTweens applies (kept here so it captures only this).
    float tintA_ = 1.0f;
    float tintB_ = 1.0f;
    int overrideTag_ = 0;
    gl::Texture* skinTexture_ = nullptr;
};

}  // namespace vexa::frontend
