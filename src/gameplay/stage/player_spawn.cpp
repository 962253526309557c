// Player spawn: the number of players, their slots from the game in progress, and one hero per
// playing slot at a start point lined up around the stage's spawn point, moved off any start that
// a first-checkpoint wall cuts off from the spawn point.
#include "gameplay/stage/stage.h"

#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gameplay/stage/stage_json.h"
#include "gl/texture_cache.h"
#include "state/game_context.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace vexa::gameplay {

using nlohmann::json;

std::string spawnSkinName(const PlayerSlot& slot, const std::string& model) {
    return slot.skin.empty() ? model.substr(0, model.find('.')) + ".bmp" : slot.skin;
}

namespace {

// The hero's skin from the texture cache; a missing texture gives none.
gl::Texture* heroSkin(const GameContext& context, const CharacterAssets& assets, const PlayerSlot& slot) {
    return context.textures ? context.textures->get(spawnSkinName(slot, assets.def->model)) : nullptr;
}

// The non-empty names of VEXA_PLAYERS, at most four.
std::vector<std::string> namedPlayers() {
    std::vector<std::string> names;
    const char* text = std::getenv("VEXA_PLAYERS");
    if (!text) {
        return names;
    }
    std::istringstream list(text);
    std::string piece;
    while (names.size() < 4 && std::getline(list, piece, ',')) {
        if (!piece.empty()) {
            names.push_back(piece);
        }
    }
    return names;
}

// A slot of the game in progress copied into the stage; a slot with no life, lives or
// continues left starts fresh from the settings.
PlayerSlot stageSlot(const GameContext::PlayerSlot& from, int index, int playerCount, const Settings& settings) {
    PlayerSlot slot;
    slot.hero = from.hero.empty() && index == 0 ? std::string("max") : from.hero;
    slot.skin = from.skin;
    slot.points = from.points;
    if (from.life == 0 && from.lives == 0 && from.continues == 0) {
        slot.life = 100;
        slot.lives = settings.lives;
        slot.credits = settings.credits;
    } else {
        slot.life = from.life;
        slot.lives = from.lives;
        slot.credits = from.continues;
    }
    slot.active = index < playerCount;
    return slot;
}

// A [dx, dz] pair of the spawn object; anything but a list of two counts as [0, 0].
void pairOf(const json& spawn, const char* key, float& dx, float& dz) {
    dx = 0.0f;
    dz = 0.0f;
    const auto found = spawn.find(key);
    if (found != spawn.end() && found->is_array() && found->size() == 2) {
        dx = jsonFloat((*found)[0]);
        dz = jsonFloat((*found)[1]);
    }
}

// Player i's start point of n players before the wall check.
Vec3 lineUp(const json& spawn, const Vec3& s, int i, int n) {
    const float fi = static_cast<float>(i);
    const float fn = static_cast<float>(n);
    if (spawn.contains("perIndex")) {
        float ox, oz, ix, iz, px, pz;
        pairOf(spawn, "offset", ox, oz);
        pairOf(spawn, "perIndex", ix, iz);
        pairOf(spawn, "perPlayers", px, pz);
        return Vec3{s.x + ox + ix * fi + px * fn, s.y, s.z + oz + iz * fi + pz * fn};
    }
    if (stringOr(spawn, "rule", "xMinusHalfPlusIndex") == "xMinusIndexPlusOne") {
        return Vec3{s.x - (fi + 1.0f), s.y, s.z};
    }
    return Vec3{s.x - fn * 0.5f + fi, s.y, s.z};
}

// VEXA_HERO_START "x,z[,direction[,y]]" for player 0.
void heroStart(Vec3& p, float& direction) {
    const char* text = std::getenv("VEXA_HERO_START");
    if (!text) {
        return;
    }
    float x = 0.0f, z = 0.0f, dir = direction, y = p.y;
    if (std::sscanf(text, "%f,%f,%f,%f", &x, &z, &dir, &y) >= 2) {
        p = Vec3{x, y, z};
        direction = dir;
    }
}

// Which side of the line a -> b the point p lies on; a point on the line counts as the negative side.
bool leftOf(float ax, float az, float bx, float bz, float px, float pz) {
    return (bx - ax) * (pz - az) - (bz - az) * (px - ax) > 0.0f;
}

}  // namespace

bool Stage::pathClearOfWalls(const Vec3& from, const Vec3& to) const {
    if (description->checkpoints.empty()) {
        return true;
    }
    const float height = from.y + 1.0f;
    for (const WallDef& w : description->checkpoints.front().vplanes) {
        if (height < w.yMin || height > w.yMax) {
            continue;
        }
        const bool wallSplit = leftOf(from.x, from.z, to.x, to.z, w.ax, w.az) !=
                               leftOf(from.x, from.z, to.x, to.z, w.bx, w.bz);
        const bool pathSplit = leftOf(w.ax, w.az, w.bx, w.bz, from.x, from.z) !=
                               leftOf(w.ax, w.az, w.bx, w.bz, to.x, to.z);
        if (wallSplit && pathSplit) {
            return false;
        }
    }
    return true;
}

Vec3 Stage::unblockSpawn(const Vec3& s, const Vec3& p) const {
    if (description->checkpoints.empty() || pathClearOfWalls(s, p)) {
        return p;
    }
    const float dx = p.x - s.x;
    const float dz = p.z - s.z;
    const float candidates[7][2] = {{s.x - dx, s.z - dz},        {s.x, s.z + dx},
                                    {s.x, s.z - dx},             {s.x + dx / 2, s.z + dz / 2},
                                    {s.x - dx / 2, s.z - dz / 2}, {s.x, s.z + dx / 2},
                                    {s.x, s.z - dx / 2}};
    for (const auto& c : candidates) {
        const Vec3 moved{c[0], p.y, c[1]};
        if (pathClearOfWalls(s, moved)) {
            logInfo("player spawn ({:.2f},{:.2f}) is behind a wall: moved to ({:.2f},{:.2f})", p.x, p.z, moved.x,
                    moved.z);
            return moved;
        }
    }
    logInfo("player spawn ({:.2f},{:.2f}) is behind a wall: moved to the start point", p.x, p.z);
    return Vec3{s.x, p.y, s.z};
}

void Stage::spawnPlayers() {
    int n = std::clamp(context->game.playerCount, 1, 4);
    const std::vector<std::string> named = namedPlayers();
    if (!named.empty()) {
        n = static_cast<int>(named.size());
    }
    for (int i = 0; i < 4; ++i) {
        GameContext::PlayerSlot from = context->game.players[i];
        if (static_cast<size_t>(i) < named.size()) {
            from = GameContext::PlayerSlot{};
            from.hero = named[static_cast<size_t>(i)];
        }
        world.players[i] = stageSlot(from, i, n, *context->settings);
    }
    world.playerCount = n;
    if (recorder) {
        recorder->syncPlayers(world);
    }
    n = world.playerCount;
    playerIndicationSigns.assign(4, -1);
    playerIndicationTimers.assign(4, 0.0f);

    const json& d = description->description;
    static const json noSpawn = json::object();
    const json* spawn = &noSpawn;
    if (d.contains("players") && d["players"].is_object() && d["players"].contains("spawn")) {
        spawn = &d["players"]["spawn"];
    }
    const Vec3 s = description->spawnPoint();
    const float spawnDirection = floatOr(*spawn, "direction", 0.0f);
    const float indication = description->number("timing.playerIndication", 8.0f);
    for (int i = 0; i < n; ++i) {
        const PlayerSlot& slot = world.players[i];
        if (slot.credits <= 0 || slot.hero.empty()) {
            continue;
        }
        Vec3 p = unblockSpawn(s, lineUp(*spawn, s, i, n));
        float direction = spawnDirection;
        if (i == 0) {
            heroStart(p, direction);
        }
        std::shared_ptr<CharacterAssets> assets = characterCache.load(slot.hero);
        if (!assets) {
            continue;
        }
        ownedHeroes.push_back(std::make_unique<Hero>(&world, assets, heroSkin(*context, *assets, slot), i, p, direction));
        world.heroes.push_back(ownedHeroes.back().get());
        playerIndicationSigns[static_cast<size_t>(i)] = hints.addSign(i + 3, Vec3{p.x, p.y + 2.6f, p.z}, indication);
        playerIndicationTimers[static_cast<size_t>(i)] = indication;
    }
}

}  // namespace vexa::gameplay
