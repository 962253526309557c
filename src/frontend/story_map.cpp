// The story map: the city model, whose part just won glows while the tally counts, with the
// next chapter's arrow, animated water and see-through floors; and the tally's texts over it.
#include "frontend/story_state.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "core/settings/settings.h"
#include "core/window/window.h"
#include "frontend/frontend_common.h"
#include "gl/texture_cache.h"
#include "io/audio/audio.h"
#include "render/draw_2d.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <fmt/format.h>

#include <algorithm>

namespace vexa::frontend {
namespace {

constexpr uint8_t TallyTextKind = 2;
// The tags in use are 1, 2, 11, 12, 20, 30 and 40, all different, so a base material shared by a
// house and an arrow is asked for under a separate tag for each look. A new tag must stay clear of
// these sums.
constexpr int FinishedTag = 2;  // tags of the material copies: the chapter state, + 10 for arrows
constexpr int ArrowTag = 10;
constexpr int HouseTag = 20;
constexpr int FloorTag = 30;
constexpr int WaterTag = 40;

// A default material with power 15 and the given diffuse and specular colours.
scene::Material mapMaterial(const float (&diffuse)[4], const float (&specular)[4]) {
    scene::Material m;
    std::copy(std::begin(diffuse), std::end(diffuse), m.diffuse);
    std::fill(std::begin(m.ambient), std::end(m.ambient), 0.0f);
    std::copy(std::begin(specular), std::end(specular), m.specular);
    std::fill(std::begin(m.emissive), std::end(m.emissive), 0.0f);
    m.power = 15.0f;
    return m;
}

// The four colours and the power of a map material.
void copyLook(scene::Material& to, const scene::Material& from) {
    // Only colours and power are written; the target keeps its own texture, blend and depth
    // settings.
    std::copy(std::begin(from.diffuse), std::end(from.diffuse), to.diffuse);
    std::copy(std::begin(from.ambient), std::end(from.ambient), to.ambient);
    std::copy(std::begin(from.specular), std::end(from.specular), to.specular);
    std::copy(std::begin(from.emissive), std::end(from.emissive), to.emissive);
    to.power = from.power;
}

// The index at which a list of six holds node, -1 when it does not (absent nodes are -1 too).
int indexIn(const int (&list)[6], int node) {
    // Without this test an absent node would match the first absent entry: greenNodes[2] is -1, so
    // node -1 would come back as chapter 2.
    if (node < 0) {
        return -1;
    }
    for (int c = 0; c < 6; ++c) {
        if (list[c] == node) {
            return c;
        }
    }
    return -1;
}

bool holds(const std::vector<int>& list, int node) {
    return node >= 0 && std::find(list.begin(), list.end(), node) != list.end();
}

// The pattern arrives as a parameter, so fmt can only check it when it runs. The patterns carry
// their own leading zero and suit one digit: "Tacqua0{}" with 9 gives "Tacqua09".
std::string numbered(const char* pattern, int n) {
    return fmt::format(fmt::runtime(pattern), n);
}

}  // namespace

void StoryState::loadMap(GameContext& context) {
    // Set before the load and kept even if it fails, because exit() reads it to decide whether the
    // players get their energy back.
    mapLoaded = true;
    map = std::make_unique<scene::Model>();
    // The pointer tests come first, so no path is built without assets and textures. After a
    // failure the code still goes on with the model object, and the node lookups below run on it.
    const bool loaded = context.assets != nullptr && context.textures != nullptr &&
                        map->load(context.assets->modelPath("x", "map.x"), *context.textures);
    if (!loaded) {
        logWarn("story: map.glb missing");
    }
    // The drawer gets a plain pointer while map keeps ownership, so it must be set again whenever
    // map is replaced.
    mapDrawer.setModel(map.get());
    for (int i = 0; i < 13; ++i) {
        waterFrames[i] = frontendTexture(context, fmt::format("water{:02d}.tga", i + 1));
    }
    // Emptied first, so that loading again does not list the nodes twice.
    waterNodes.clear();
    for (int n = 1; n <= 9; ++n) {
        waterNodes.push_back(map->findNode(numbered("Tacqua0{}", n)));
    }
    // Arrays count chapters from 0 and node names from 1: index 0 looks up "case01". Some kinds
    // exist only for certain chapters, and the rest get -1, which indexIn() never matches.
    for (int c = 0; c < 6; ++c) {
        const int n = c + 1;
        houseNodes[c] = map->findNode(numbered("case0{}", n));
        greenNodes[c] = n == 3 || n == 4 ? -1 : map->findNode(numbered("veget0{}", n));
        roadNodes[c] = map->findNode(numbered("strade0{}", n));
        pavementNodes[c] = map->findNode(numbered("marciap0{}", n));
        concreteNodes[c] = n == 4 ? map->findNode(numbered("cemento0{}", n)) : -1;
        otherNodes[c] = n == 1 || n == 4 ? map->findNode(numbered("varie0{}", n)) : -1;
        arrowNodes[c] = map->findNode(numbered("frecce0{}", n));
        arrowShown[c] = false;
        chapterState[c] = 0;
    }
    // The credits mode, 6, would index past the six entries.
    if (mode >= 0 && mode <= 5) {
        arrowShown[mode] = true;
    }
    // restyleInstance() picks these by slot: 0 and 1 for current and finished buildings, 2 and 3
    // for current and finished arrows, 4 for the floors, whose alpha of 0.7 lets the city show
    // through.
    mapMaterials[0] = mapMaterial({1, 1, 1, 1}, {0.9f, 0.9f, 0.9f, 0});
    mapMaterials[1] = mapMaterial({1, 1, 1, 1}, {0, 0, 0, 0});
    mapMaterials[2] = mapMaterial({0.3f, 0, 0, 1}, {0, 0, 0, 0});
    mapMaterials[3] = mapMaterial({0.3f, 0, 0, 1}, {0, 0, 0, 0});
    mapMaterials[4] = mapMaterial({1, 1, 1, 0.7f}, {0, 0, 0, 0});
    floorNodes.clear();
    for (int n = 1; n <= 4; ++n) {
        floorNodes.push_back(map->findNode(numbered("piano0{}", n)));
    }
    // Only this chapter gets a state other than 0 here, so the other chapters' buildings keep the
    // model's own colours.
    if (mode >= 0 && mode <= 5) {
        chapterState[mode] = 1;
    }
    if (context.audio != nullptr && context.assets != nullptr) {
        tallySound = context.audio->loadSound(context.assets->soundPath("hpoints1.wav"));
        // A negative index means the sound did not load. The voice is kept so that exit() can stop
        // it.
        if (tallySound >= 0) {
            tallyVoice = context.audio->play(tallySound, 0, 0, 0, true);
        }
    }
    pulse = 1.0f;
}

std::string StoryState::heroRowKey(const std::string& hero, int row) {
    // An unknown hero falls back to the row: row 2 takes heroIds[2], and the modulo keeps larger
    // rows within the first four.
    const int found = findHero(hero);
    return fmt::format("story.{}_has", heroIds[found >= 0 ? found : row % 4]);
}

bool StoryState::keepInstance(int node) const {
    // Nodes that are no arrow are always kept; an arrow is drawn only while its chapter's flag is
    // set.
    const int chapter = indexIn(arrowNodes, node);
    return chapter < 0 || arrowShown[chapter];
}

// Works as a chain of rules on one instance: chapter colours, arrow, house highlights, floor,
// water. Each asks for a tagged copy of the base material and changes that, never the base, which
// other instances may share. When no rule applies, the instance keeps its material.
void StoryState::restyleInstance(int node, render::MeshInstance& instance) {
    const scene::Material* base = instance.material;
    scene::Material* chosen = nullptr;
    int chapter = -1;
    for (const int (*list)[6] : {&houseNodes, &greenNodes, &roadNodes, &pavementNodes, &concreteNodes, &otherNodes}) {
        chapter = indexIn(*list, node);
        // Stops at the first match; otherwise the next list would overwrite chapter with -1.
        if (chapter >= 0) {
            break;
        }
    }
    if (chapter >= 0 && chapterState[chapter] != 0) {
        const int state = chapterState[chapter];
        chosen = overrides.get(base, state);
        // The colours are copied again at each draw, so a change to mapMaterials shows in the next
        // frame.
        copyLook(*chosen, mapMaterials[state == FinishedTag ? 1 : 0]);
    }
    const int arrow = indexIn(arrowNodes, node);
    if (arrow >= 0 && chapterState[arrow] != 0) {
        const int state = chapterState[arrow];
        chosen = overrides.get(base, state + ArrowTag);
        copyLook(*chosen, mapMaterials[state == FinishedTag ? 3 : 2]);
    }
    // Applies to houses of every chapter. One with state 0 has no copy yet and gets its own, with
    // its colours unchanged.
    if (indexIn(houseNodes, node) >= 0) {
        if (chosen == nullptr) {
            chosen = overrides.get(base, HouseTag);
        }
        chosen->specularEnable = true;
    }
    if (holds(floorNodes, node)) {
        chosen = overrides.get(base, FloorTag);
        copyLook(*chosen, mapMaterials[4]);
        // With depth writes off, a floor does not hide what is drawn behind it later.
        chosen->depthWrite = false;
        chosen->blend = 2;
        chosen->alphaSource = 1;
        instance.pass = 1;
    }
    if (holds(waterNodes, node)) {
        // Reuses a copy chosen above, so its colours survive and only the texture changes.
        // waterFrame must stay within 0 to 12.
        if (chosen == nullptr) {
            chosen = overrides.get(base, WaterTag);
        }
        chosen->texture = waterFrames[waterFrame];
    }
    if (chosen != nullptr) {
        instance.material = chosen;
    }
}

// Needs a render world. The camera and the sun are set first, then the map is submitted, then the
// texts are added and their quads marked.
void StoryState::drawPoints(GameContext& context) {
    render::RenderWorld& world = *context.renderWorld;
    // The 4:3 shape, used unless widescreen is on and a window exists; a 1920 by 1080 window gives
    // 0.5625. The lower bound of 1 avoids a division by zero.
    float heightOverWidth = 0.75f;
    if (context.settings != nullptr && context.settings->widescreen && context.window != nullptr) {
        heightOverWidth = float(std::max(1, context.window->drawableHeight)) /
                          float(std::max(1, context.window->drawableWidth));
    }
    // The look-at point is held at height 0, whatever target.y says.
    world.view = Mat4::lookAt(eye, Vec3{target.x, 0.0f, target.z}, Vec3{0.0f, 1.0f, 0.0f});
    world.projection = Mat4::perspective(1.5707964f, heightOverWidth, 100.0f, 2500.0f);
    world.cameraPos = eye;
    world.ambient = Vec3{};
    render::Light sun;
    sun.type = 3;
    sun.direction = Vec3{-0.3f, -1.0f, 0.7f}.normalized();
    sun.diffuse[0] = sun.diffuse[1] = sun.diffuse[2] = 2.0f;
    sun.diffuse[3] = 1.0f;
    world.lights.push_back(sun);
    if (map != nullptr) {
        mapDrawer.submitWhere(
            world, [this](int node) { return keepInstance(node); },
            [this](int node, render::MeshInstance& instance) { restyleInstance(node, instance); });
    }

    // Remembers where this method's quads begin, so the last loop leaves earlier ones alone. An
    // index stays valid when the vector grows.
    const size_t first = world.quads.size();
    const uint32_t pulseRed = render::packColor(pulse, 0.0f, 0.0f, 1.0f);
    // Gives half the text's width. Without metrics perChar is already the half width of one
    // character: ten characters at 11.5 give 115, so the text starts at 320 - 115 = 205.
    const auto centredHalf = [](const render::Font& font, const std::string& text, float spacing, float perChar) {
        return font.metrics != nullptr ? font.textWidth(text, spacing) / 2.0f : float(text.size()) * perChar;
    };
    world.drawText(fontB, title, 320.0f - centredHalf(fontB, title, 1.0f, 11.5f) - slide, 50.0f, 1.0f,
                   tallyStep == TallyDone ? 0xFFFF0000 : pulseRed, 0, -1, false);
    if (tallyStep != TallyDone) {
        const char* key = tallyStep == CountingStage ? "story.adding_stage_points" : "story.adding_lives_points";
        world.drawText(fontA, frontendText(context, key), 50.0f - slide, 90.0f, 2.0f, 0xFFFFFFFF, 0, -1, false);
    }
    // shownPoints and lifeBonus have four entries.
    const int players = std::clamp(context.game.playerCount, 0, 4);
    for (int i = 0; i < players; ++i) {
        const GameContext::PlayerSlot& player = context.game.players[i];
        const float rowY = 150.0f + 50.0f * float(i);
        world.drawText(fontA, frontendText(context, heroRowKey(player.hero, i)), 50.0f, rowY, -1.0f, 0xFF0000FF, 0,
                       -1, false);
        // Drawn once, together with the first player's row.
        if (tallyStep == TallyDone && i == 0) {
            if (continuePrompt && render::blinkOn(promptClock)) {
                world.drawTextCentred(fontC, frontendText(context, "menu.press_any_key_to_continue"), 436.0f);
            }
            const std::string next = frontendText(context, "story.next_stage");
            const float nextX = fontA.metrics != nullptr ? 320.0f - fontA.textWidth(next, 2.0f) / 2.0f : 240.0f;
            world.drawText(fontA, next, nextX, 350.0f, 2.0f, 0xFF0000FF, 0, -1, false);
            world.drawText(fontB, nextStageName, 320.0f - centredHalf(fontB, nextStageName, 1.0f, 11.5f), 400.0f, 1.0f,
                           pulseRed, 0, -1, false);
        }
        std::string line;
        // stageBonusLeft is one count shared by all rows, while lifeBonus belongs to each player.
        // A bonus that has reached 0 drops out of the line.
        if (tallyStep == CountingStage && stageBonusLeft != 0) {
            line = pointsLine(context, "story.points_plus", shownPoints[i], stageBonusLeft);
        } else if (tallyStep == CountingLife && lifeBonus[i] != 0) {
            line = pointsLine(context, "story.points_plus", shownPoints[i], lifeBonus[i]);
        } else {
            line = pointsLine(context, "story.points", shownPoints[i], 0);
        }
        world.drawText(fontA, line, 240.0f, rowY, -1.0f, 0xFF007FFF, 0, -1, false);
    }
    for (size_t i = first; i < world.quads.size(); ++i) {
        if (world.quads[i].kind != 4) {  // the centred prompt keeps its own kind
            world.quads[i].kind = TallyTextKind;
        }
    }
}

}  // namespace vexa::frontend
