/*
 * Builds the 2D quads for the hero panels and enemy life bars: name, points or stars, a bar and a
 * face. load comes first, since it fetches the atlas, sets up the fonts made from it and fills the
 * portrait table. Each panel notes the size of world.quads, appends its text, bar and face, then
 * gives everything added since then one depth through layerHudQuads. classicLook switches the
 * fonts and turns the portraits off. preloadPortraits can ask for the portraits and the atlas
 * ahead of load.
 */
#include "gameplay/objects/stage_hud.h"

#include "core/assets/assets.h"
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "gl/texture_cache.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace vexa::gameplay {
namespace {

constexpr std::string_view kCharset = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*?_@.-";
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr float kBarTexels = 130.0f / 256.0f;   // the full bar's length in the atlas
// The face on a character's own skin picture.
constexpr float kFaceU0 = 0.7617f, kFaceV0 = 0.0078f, kFaceU1 = 0.9531f, kFaceV1 = 0.2187f;

void initFonts(render::Font& normal, render::Font& small, gl::Texture* atlas) {
    normal.init(atlas, kCharset, 1.0f, 1.0f, 1.0f, 25.0f, 8.0f, 12.0f, 256.0f, 256.0f);
    small.init(atlas, kCharset, 0.6f, 1.0f, 1.0f, 25.0f, 8.0f, 12.0f, 256.0f, 256.0f);
}

// The overlay replaces the picture when only one of its two paths exists, or both and differ.
bool overlayReplaces(const Assets& assets, std::string_view name) {
    const auto first = assets.texturePath(name);
    const auto base = assets.indexedTexturePath(name);
    // The error_code overloads make a failed look-up count as not there instead of throwing. With
    // neither file present the result is false.
    std::error_code ec;
    const bool firstThere = first && std::filesystem::exists(*first, ec);
    const bool baseThere = base && std::filesystem::exists(*base, ec);
    return firstThere != baseThere || (firstThere && *first != *base);
}

// A skin's portrait key: the file name's stem, trailing digits off, lower-cased.
std::string portraitKey(const std::string& textureName) {
    std::string stem = std::filesystem::path(textureName).stem().string();
    // "Knight12.TGA" becomes "knight", so numbered skins of one character share a portrait. A stem
    // of digits alone gives an empty key. The casts matter, as the character functions are
    // undefined for negative char values.
    while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) {
        stem.pop_back();
    }
    for (char& c : stem) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return stem;
}

// The filled and the empty part of a bar from (left, top) to (right, bottom), filled up to x,
// with fraction of the atlas bar's length.
void drawBar(const StageHud& hud, render::RenderWorld& world, float left, float top, float filledTo, float right,
             float bottom, float fraction) {
    // Both parts meet at the same u, so the bar picture is uncovered rather than squeezed: at
    // fraction 0.5 the filled row ends and the empty row starts at about 0.254.
    const float u = fraction * kBarTexels;
    hud.addQuad(world, hud.picture(), left, top, filledTo, bottom, 0.002f, 0.002f, u, 0.04883f, 0, kWhite);
    hud.addQuad(world, hud.picture(), filledTo, top, right, bottom, u, 0.04492f, 0.5156f, 0.0917f, 0, kWhite);
}

// Where a hero's points stand in its column: the description's "hero"."hudPointsX", else 80.
float hudPointsX(const CharacterDef* def) {
    if (!def || !def->hero.is_object()) {
        return 80.0f;
    }
    const auto found = def->hero.find("hudPointsX");
    // A value that is not a number also falls back to 80.
    return found != def->hero.end() && found->is_number() ? found->get<float>() : 80.0f;
}

}  // namespace

void StageHud::load(GameContext& context) {
    gl::TextureCache* textures = context.textures;
    panels = textures ? textures->get("panels1.tga") : nullptr;
    initFonts(fontNormal, fontSmall, panels);
    // Reset before the early return, so a load without an overlay keeps nothing of an earlier
    // look. load leaves classicLook false even when it finds the 2001 atlas.
    panels2001 = nullptr;
    classicLook = false;
    portraits.clear();
    if (!textures || !context.assets || context.assets->overlay().empty()) {
        return;
    }
    if (overlayReplaces(*context.assets, "panels1.tga")) {
        panels2001 = textures->get2001("panels1.tga");
        if (panels2001) {
            initFonts(font2001Normal, font2001Small, panels2001);
        }
    }
    for (const std::string& file : listPortraitFiles(context)) {
        if (gl::Texture* texture = textures->get(file)) {
            // Cuts the 9 characters of "portrait_" and the 4 of ".png": "portrait_knight.png"
            // gives "knight". portraitKey lower-cases and drops trailing digits, so a file whose
            // name keeps capitals or ends in a digit is never matched.
            portraits[file.substr(9, file.size() - 13)] = texture;
        }
    }
}

const render::Font& StageHud::font(bool small) const {
    if (classicLook) {
        return small ? font2001Small : font2001Normal;
    }
    return small ? fontSmall : fontNormal;
}

// Null tells the caller to cut the face from the skin picture instead.
gl::Texture* StageHud::portraitFor(const gl::Texture* skin) const {
    if (portraits.empty() || !skin || classicLook) {
        return nullptr;
    }
    const auto found = portraits.find(portraitKey(skin->name));
    return found == portraits.end() ? nullptr : found->second;
}

void StageHud::addQuad(render::RenderWorld& world, gl::Texture* texture, float left, float top, float right,
                       float bottom, float u0, float v0, float u1, float v1, uint8_t blend, uint32_t colour) const {
    render::Quad2D quad;
    quad.texture = texture;
    const render::Point2 points[4] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    const render::Point2 uvs[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    std::copy(std::begin(points), std::end(points), quad.points);
    std::copy(std::begin(uvs), std::end(uvs), quad.uvs);
    std::fill(std::begin(quad.colours), std::end(quad.colours), colour);
    quad.blend = blend;
    // A middle depth for quads added on their own; the panels overwrite it through layerHudQuads.
    quad.anchor = 0.5f;
    world.quads.push_back(quad);
}

void StageHud::drawText(render::RenderWorld& world, std::string_view text, float x, float y, int fontSelect,
                        uint32_t colour, int blend) const {
    // Only the lowest bit counts: 1 picks the small font, 0 and 2 the normal one.
    font((fontSelect & 1) != 0).draw(world, text, x, y, 0.0f, colour, blend, 1.0f, 1.0f);
}

void StageHud::drawPortrait(render::RenderWorld& world, gl::Texture* skin, int column) {
    const float x = float(column) * 160.0f + 4.0f;
    if (gl::Texture* portrait = portraitFor(skin)) {
        // The portrait is 40.3 units square against 30 by 33 for the skin's face, and reaches past
        // it evenly on both sides, about x + 15.
        addQuad(world, portrait, x - 5.15f, -2.67f, x + 35.15f, 37.63f, 0.0f, 0.0f, 1.0f, 1.0f, 2, kWhite);
    } else {
        addQuad(world, skin, x, 3.0f, x + 30.0f, 36.0f, kFaceU0, kFaceV0, kFaceU1, kFaceV1, 0, kWhite);
    }
}

void StageHud::drawHeroPanel(render::RenderWorld& world, const Hero& hero, int lives) {
    const float b = float(hero.player) * 160.0f;
    const float c = b + 36.0f;
    // Must be taken before the first quad is added, or the earlier ones would miss the column's
    // depth.
    const size_t first = world.quads.size();
    // A hero made without a description (test stages) has no name and the points at 80.
    const CharacterDef* def = hero.assets && hero.assets->def ? hero.assets->def.get() : nullptr;
    if (def) {
        drawText(world, def->displayName, c, 30.0f, 0, kWhite, 1);
    }
    drawText(world, fmt::format("X{}", lives), b + 142.0f, 16.0f, 1, kWhite, 1);
    const float pointsX = hudPointsX(def);
    drawText(world, fmt::format("{}", hero.points), b + pointsX, 30.0f, 0, kWhite, 1);
    // The bar includes lastDamage on top of life: life 60 with 20 of damage gives 0.8 and fills 84
    // of the 105 units.
    const float g = (float(hero.life) + hero.lastDamage) / 100.0f;
    drawBar(*this, world, c, 8.0f, c + 105.0f * g, c + 105.0f, 18.0f, g);
    drawPortrait(world, hero.skin, hero.player);
    layerHudQuads(world, first, hero.player);
}

// Drawing also advances the enemy's state, lastDamage and the bar's timer, so call it once per
// enemy and frame.
void StageHud::drawEnemyBar(render::RenderWorld& world, Enemy& enemy, float dt, float k) {
    // Ahead of the return below, so the damage part keeps shrinking while no bar is shown.
    if (enemy.lastDamage > 0.0f) {
        enemy.lastDamage -= 0.3f * k;
    }
    if (enemy.lifeBarX == -1) {
        return;
    }
    const float x = float(enemy.lifeBarX);
    const float f = x + 30.0f;
    const size_t first = world.quads.size();
    const std::string& name = enemy.def().displayName;
    drawText(world, name, f, 55.0f, 1, kWhite, 1);
    const int segments = enemy.def().lifeBar.segments;
    float l = float(enemy.maxLife);
    float o = float(enemy.life) + enemy.lastDamage;
    float end = x + 31.0f + l;
    if (segments >= 2) {
        // Life is split into stars and one bar of h units. With maxLife 300 and 3 segments h is
        // 100: life 250 gives 250 / 101 = 2 stars and a bar of 250 % 101 + 1 = 49. The + 1 also
        // keeps the divisor above zero when maxLife is smaller than segments.
        const int h = enemy.maxLife / segments;
        const render::Font& small = font(true);
        const bool proportional = small.metrics != nullptr;
        // With font metrics the stars follow the measured name; without them they use a fixed
        // start, a step of 9 and the height from the description.
        float starX = proportional ? small.textWidth(name, 0.0f) + f + 3.0f : x + 95.0f;
        const float starStep = proportional ? small.textWidth("*", 0.0f) + 1.0f : 9.0f;
        const float starY = proportional ? 55.0f : enemy.def().lifeBar.starsY;
        for (int s = 0; s < enemy.life / (h + 1); ++s, starX += starStep) {
            drawText(world, "*", starX, starY, 1, kWhite, 1);
        }
        const int a = enemy.life % (h + 1) + 1;
        // Keeps life and damage within one segment, and stores the cut value in the enemy: a = 91
        // with damage 30 leaves 9. At life 100 of the example a is 101, so the damage becomes -1
        // and the bar is exactly full.
        if (float(a) + enemy.lastDamage > float(h)) {
            enemy.lastDamage = float(h - a);
        }
        l = float(h);
        o = float(a) + enemy.lastDamage;
        end = f + float(h);
    }
    // The bar is one unit long per life point; the floor of 1 avoids a division by zero.
    drawBar(*this, world, f, 39.0f, f + o, end, 47.0f, o / std::max(1.0f, l));
    if (gl::Texture* portrait = portraitFor(enemy.skin)) {
        addQuad(world, portrait, x - 0.23f, 30.66f, x + 32.23f, 63.12f, 0.0f, 0.0f, 1.0f, 1.0f, 2, kWhite);
    } else {
        addQuad(world, enemy.skin, x + 4.0f, 35.0f, x + 28.0f, 62.0f, kFaceU0, kFaceV0, kFaceU1, kFaceV1, 0, kWhite);
    }
    // Rounds the bar's position to the nearest 160-unit column: x = 324 gives 2.
    layerHudQuads(world, first, int(x / 160.0f + 0.5f));
    // The time runs only while the bar is drawn. On running out, this frame's bar stays and the
    // next call returns early.
    enemy.lifeBarTimer -= dt;
    if (enemy.lifeBarTimer <= 0.0f) {
        enemy.lifeBarX = -1;
    }
}

void layerHudQuads(render::RenderWorld& world, size_t first, int column) {
    // Columns 0 to 3 map to 0, 1/3, 2/3 and 1; others take the nearest end.
    const float depth = float(std::clamp(column, 0, 3)) / 3.0f;
    for (size_t i = first; i < world.quads.size(); ++i) {
        world.quads[i].anchor = depth;
    }
}

std::vector<std::string> listPortraitFiles(GameContext& context) {
    std::vector<std::string> names;
    if (!context.assets || context.assets->overlay().empty()) {
        return names;
    }
    const std::filesystem::path folder = context.assets->overlay() / "textures";
    std::error_code ec;
    std::filesystem::directory_iterator entry(folder, ec);
    if (ec) {
        return names;  // a missing or unreadable folder lists nothing
    }
    for (const std::filesystem::directory_iterator end; entry != end;) {
        const std::string name = entry->path().filename().string();
        // The match is case-sensitive, and the names come in directory order, which is
        // unspecified.
        if (name.size() >= 9 && name.compare(0, 9, "portrait_") == 0 && entry->path().extension() == ".png") {
            names.push_back(name);
        }
        entry.increment(ec);
        if (ec) {
            // A failed increment leaves the iterator at the end, so without the throw a partial
            // list would look complete.
            throw std::filesystem::filesystem_error("directory_iterator::operator++", folder, ec);
        }
    }
    return names;
}

bool preloadPortraits(GameContext& context) {
    // The first call fixes the list, as the atlas name keeps it from being empty again; make that
    // call with the assets and overlay already set.
    static std::vector<std::string> names;  // made once for the run
    if (names.empty()) {
        names = listPortraitFiles(context);
        names.push_back("panels1.tga");
    }
    bool ready = true;
    for (const std::string& name : names) {
        // As prefetch comes before && ready, one unready texture does not stop the rest from being
        // requested. Without a texture cache the result is false.
        ready = (context.textures && context.textures->prefetch(name)) && ready;
    }
    return ready;
}

}  // namespace vexa::gameplay
