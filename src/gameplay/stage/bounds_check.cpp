// A developer check (VEXA_BOUNDS): after the characters have moved, each one's pelvis is compared
// with where it was at the previous check, and a warning says when it jumped, crossed one of the
// checkpoint's walls or stands inside a prop's box; at most one warning a character a second.
#include "gameplay/stage/stage.h"

#include "core/base/log.h"
#include "gameplay/stage/stage_switches.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vexa::gameplay {

namespace {

// The first wall of the checkpoint's section that the move from q to p crosses, or -1.
int crossedWall(const StageGeometry& g, const Vec3& q, const Vec3& p) {
    for (int n = 0; n < g.wallListCount[SectionCheckpoint]; ++n) {
        const int index = g.wallLists[SectionCheckpoint][n];
        const WallSegment& w = g.walls[index];
        if (p.y < w.yMin - 0.5f || p.y > w.yMax) {
            continue;
        }
        const float a = w.nx * q.x + w.nz * q.z + w.offset;
        const float b = w.nx * p.x + w.nz * p.z + w.offset;
        if ((a > 0.0f) == (b > 0.0f) || std::fabs(b) < 0.15f) {
            continue;
        }
        const float t = a / (a - b);
        const float cx = q.x + (p.x - q.x) * t;
        const float cz = q.z + (p.z - q.z) * t;
        const float abx = w.x1 - w.x0;
        const float abz = w.z1 - w.z0;
        const float s = ((cx - w.x0) * abx + (cz - w.z0) * abz) / std::max(1e-6f, abx * abx + abz * abz);
        if (s >= 0.0f && s <= 1.0f) {
            return index;
        }
    }
    return -1;
}

// The first collision box that holds p, shrunk by 0.1 m at the sides, or null.
const CollisionBox* boxAround(const StageGeometry& g, const Vec3& p) {
    for (int i = 0; i < g.boxCount; ++i) {
        const CollisionBox& box = g.boxes[i];
        if (p.y >= box.y - 0.4f && p.y <= box.y + box.height && std::fabs(p.x - box.cx) < box.halfX - 0.1f &&
            std::fabs(p.z - box.cz) < box.halfZ - 0.1f) {
            return &box;
        }
    }
    return nullptr;
}

}  // namespace

void Stage::checkBounds() {
    if (!stageSwitches().bounds) {
        return;
    }
    for (const Hero* hero : world.heroes) {
        checkCharacterBounds(*hero, "hero " + std::to_string(hero->player));
    }
    for (const Enemy* enemy : world.enemies) {
        const std::string kind = enemy->assets ? enemy->def().id : std::string("?");
        checkCharacterBounds(*enemy, "enemy " + kind + " " + enemyStatusName(enemy->status));
    }
    const auto gone = [this](const Character* c) {
        return std::find(world.heroes.begin(), world.heroes.end(), c) == world.heroes.end() &&
               std::find(world.enemies.begin(), world.enemies.end(), c) == world.enemies.end();
    };
    std::erase_if(boundsLastPos, [&](const auto& entry) { return gone(entry.first); });
    std::erase_if(boundsLastReport, [&](const auto& entry) { return gone(entry.first); });
}

void Stage::checkCharacterBounds(const Character& c, const std::string& label) {
    const Vec3 p = c.pelvisPosition;
    const auto known = boundsLastPos.find(&c);
    const bool first = known == boundsLastPos.end();
    const Vec3 q = first ? p : known->second;
    boundsLastPos[&c] = p;
    float& reported = boundsLastReport[&c];
    const float clock = world.stageClock;
    if (first || clock - reported < 1.0f) {
        return;
    }
    const float d = std::hypot(p.x - q.x, p.z - q.z);
    if (d > 1.0f) {
        reported = clock;
        logWarn("bounds: {} jumped {:.2f} from ({:.2f}, {:.2f}) to ({:.2f}, {:.2f})", label, d, q.x, q.z, p.x, p.z);
        return;
    }
    const StageGeometry& g = world.geometry;
    const int wall = crossedWall(g, q, p);
    if (wall >= 0) {
        const WallSegment& w = g.walls[wall];
        reported = clock;
        logWarn("bounds: {} crossed wall {} of ck {} ({:.2f},{:.2f})-({:.2f},{:.2f}) from ({:.2f}, {:.2f}) to ({:.2f}, "
                "{:.2f})",
                label, wall, checkpoint, w.x0, w.z0, w.x1, w.z1, q.x, q.z, p.x, p.z);
        return;
    }
    if (const CollisionBox* box = boxAround(g, p)) {
        reported = clock;
        const bool isProp = box->id >= 0 && static_cast<size_t>(box->id) < props.size();
        const std::string mesh = isProp ? props[static_cast<size_t>(box->id)].def->mesh : std::string("?");
        logWarn("bounds: {} inside prop {} ({}) at ({:.2f}, {:.2f}, {:.2f})", label, box->id, mesh, p.x, p.y, p.z);
    }
}

void Stage::forgetBounds(const Character* gone) {
    boundsLastPos.erase(gone);
    boundsLastReport.erase(gone);
}

}  // namespace vexa::gameplay
