/*
 * Answers where a checkpoint runs, how far along it a point lies, what follows it and how high its
 * floor is, and decides the position and camera conditions of exit rules. The StageDef queries
 * only read the description and the checkpoint list, and measure on the ground plane, x and z. A
 * checkpoint index outside the list gives a neutral result instead of an error. Checkpoint 0 is
 * measured from the players' spawn point, later ones from their own start. The position conditions
 * read raw JSON, where a missing bound or zone restricts nothing.
 */
#include "gameplay/stage/checkpoint_path.h"

#include "gameplay/stage/stage_def.h"
#include "gameplay/stage/stage_json.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

// One step down a dotted path; null when the value is not an object holding that name.
const json* child(const json* value, std::string_view name) {
    if (!value->is_object()) {
        return nullptr;
    }
    const auto it = value->find(name);
    return it == value->end() ? nullptr : &*it;
}

float groundDistance(const Vec3& a, const Vec3& b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

// With a tolerance of 0.5, "gt" 2 and "lt" 5 accept values between 2.5 and 4.5. The negated
// comparisons make a NaN coordinate fail whichever bound is present.
bool boundsHold(const json& condition, float a, float tolerance) {
    if (const json* gt = memberOf(condition, "gt"); gt && !(a > jsonFloat(*gt) + tolerance)) {
        return false;
    }
    if (const json* lt = memberOf(condition, "lt"); lt && !(a < jsonFloat(*lt) - tolerance)) {
        return false;
    }
    if (const json* ge = memberOf(condition, "ge"); ge && !(a >= jsonFloat(*ge) + tolerance)) {
        return false;
    }
    if (const json* le = memberOf(condition, "le"); le && !(a <= jsonFloat(*le) - tolerance)) {
        return false;
    }
    return true;
}

struct GroundPoint {
    float x;
    float z;
};

// The checked at() throws when the point is not an array or has fewer than two entries.
GroundPoint zonePoint(const json& zone, size_t i) {
    const json& point = zone.at(i);
    return {jsonFloat(point.at(0)), jsonFloat(point.at(1))};
}

// Inside the polygon and at least tolerance from each edge, whichever way it winds.
bool insideZone(const json& zone, float px, float pz, float tolerance) {
    const size_t n = zone.size();
    // The shoelace sum is twice the signed area, and only its sign is used, to make inward
    // distances positive for either winding. The square (0,0), (2,0), (2,2), (0,2) sums to 8, so
    // winding is 1.
    float area = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const GroundPoint cur = zonePoint(zone, i);
        const GroundPoint next = zonePoint(zone, (i + 1) % n);
        area += cur.x * next.z - next.x * cur.z;
    }
    const float winding = area >= 0.0f ? 1.0f : -1.0f;
    for (size_t i = 0; i < n; ++i) {
        const GroundPoint cur = zonePoint(zone, i);
        const GroundPoint next = zonePoint(zone, (i + 1) % n);
        const float ex = next.x - cur.x;
        const float ez = next.z - cur.z;
        const float len = std::sqrt(ex * ex + ez * ez);
        // A repeated point, such as a closing copy of the first, gives an edge without direction;
        // skipping it avoids a division by zero.
        if (len < 1e-6f) {
            continue;
        }
        // Signed distance to the endless line through the edge, which suits convex zones. In the
        // square above, the point (1, 0.3) lies 0.3 from the first edge and fails a tolerance of
        // 0.5.
        const float d = ((pz - cur.z) * ex - (px - cur.x) * ez) * winding / len;
        if (d < tolerance) {
            return false;
        }
    }
    return true;
}

// The crossing rule over the quad's edges 3-0, 0-1, 1-2, 2-3.
bool quadHolds(const FloorQuad& q, float x, float z) {
    bool inside = false;
    for (int b = 0, a = 3; b < 4; a = b++) {
        const float xa = q.x[a];
        const float za = q.z[a];
        const float xb = q.x[b];
        const float zb = q.z[b];
        // Comparing the two ends first means the division runs only when za and zb differ, and a
        // corner level with z is not counted twice.
        if ((za > z) != (zb > z) && x < xa + (z - za) * (xb - xa) / (zb - za)) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace

// Walks the description one name at a time and returns the fallback when a name is missing or the
// value found is not a number. An empty path stays at the root.
float StageDef::number(const char* path, float fallback) const {
    // Cut as lines are cut: "a..b" has an empty middle segment, a final "." adds none.
    const std::string_view text(path);
    const json* value = &description;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t dot = text.find('.', pos);
        const size_t end = dot == std::string_view::npos ? text.size() : dot;
        value = child(value, text.substr(pos, end - pos));
        if (!value) {
            return fallback;
        }
        pos = end + 1;
    }
    return value->is_number() ? value->get<float>() : fallback;
}

Vec3 StageDef::spawnPoint() const {
    static const json none = json::object();
    const json& root = description.is_null() ? none : description;
    const json* players = memberOf(root, "players");
    const json* spawn = memberOf(players ? *players : none, "spawn");
    const json& s = spawn ? *spawn : none;
    return {floatOr(s, "x", 0.0f), floatOr(s, "y", 0.1f), floatOr(s, "z", 0.0f)};
}

// Projects p onto the line from start to end. From (0,0) to (10,0), the point (4,3) gives 40 / 100
// = 0.4; points before the start or past the end clamp to 0 or 1.
float StageDef::checkpointProgress(int32_t checkpoint, const Vec3& p) const {
    if (checkpoint < 0 || static_cast<size_t>(checkpoint) >= checkpoints.size()) {
        return 0.0f;
    }
    const CheckpointDef& ck = checkpoints[static_cast<size_t>(checkpoint)];
    const Vec3 s = checkpoint == 0 ? spawnPoint() : ck.start;
    const Vec3& e = ck.end;
    // The lower limit keeps the division defined when start and end coincide.
    const float len = std::max(0.01f, groundDistance(s, e));
    const float t = ((e.x - s.x) * (p.x - s.x) + (e.z - s.z) * (p.z - s.z)) / (len * len);
    return std::clamp(t, 0.0f, 1.0f);
}

CheckpointSegment StageDef::checkpointSegment(int32_t checkpoint) const {
    CheckpointSegment segment;
    if (checkpoint < 0 || static_cast<size_t>(checkpoint) >= checkpoints.size()) {
        return segment;
    }
    const CheckpointDef& ck = checkpoints[static_cast<size_t>(checkpoint)];
    const Vec3 s = spawnPoint();
    // Both ends take the spawn point's height, so the segment is level whatever heights the
    // checkpoint gives.
    segment.from = checkpoint == 0 ? s : Vec3{ck.start.x, s.y, ck.start.z};
    segment.to = {ck.end.x, s.y, ck.end.z};
    segment.length = std::max(0.01f, groundDistance(segment.from, segment.to));
    return segment;
}

NextCheckpoints StageDef::nextCheckpoints(int32_t checkpoint) const {
    NextCheckpoints next;
    if (checkpoint < 0 || static_cast<size_t>(checkpoint) >= checkpoints.size()) {
        return next;
    }
    const json& exit = checkpoints[static_cast<size_t>(checkpoint)].exit;
    if (exit.is_object() && exit.contains("branch")) {
        // The branch's targets come back as written; the callers check the range.
        const json& branch = exit.at("branch");
        const auto targetNext = [&](const char* name) {
            const json* target = branch.is_object() ? memberOf(branch, name) : nullptr;
            return target && target->is_object() ? intOr(*target, "next", -1) : -1;
        };
        next.whenEndPassed = targetNext("whenEndPassed");
        next.otherwise = targetNext("otherwise");
        return next;
    }
    if (boolOr(exit, "never", false) || boolOr(exit, "end", false)) {
        return next;
    }
    // Without "next" the following checkpoint is the target; after the last one this becomes -1. A
    // negative "next" is returned as written.
    const int32_t target = intOr(exit, "next", checkpoint + 1);
    next.whenEndPassed = target < static_cast<int32_t>(checkpoints.size()) ? target : -1;
    return next;
}

float StageDef::floorHeightAt(int32_t checkpoint, float x, float z) const {
    if (checkpoint < 0 || static_cast<size_t>(checkpoint) >= checkpoints.size()) {
        return spawnPoint().y;
    }
    const std::vector<FloorQuad>& quads = checkpoints[static_cast<size_t>(checkpoint)].hplanes;
    if (quads.empty()) {
        return spawnPoint().y;
    }
    // The large start value doubles as the mark that no quad held the point, which the return line
    // tests.
    float lowest = 1e30f;
    float nearestY = 0.0f;
    float nearestDistSq = 1e30f;
    bool haveNearest = false;
    for (const FloorQuad& q : quads) {
        if (quadHolds(q, x, z)) {
            // Where quads overlap, the lowest wins: heights 0 and 3 give 0.
            lowest = std::min(lowest, q.y);
            continue;
        }
        // Outside every quad the height comes from the one whose centre is nearest, not whose edge
        // is; on a tie the earlier quad stays.
        const float cx = (q.x[0] + q.x[1] + q.x[2] + q.x[3]) / 4.0f;
        const float cz = (q.z[0] + q.z[1] + q.z[2] + q.z[3]) / 4.0f;
        const float distSq = (x - cx) * (x - cx) + (z - cz) * (z - cz);
        if (!haveNearest || distSq < nearestDistSq) {
            haveNearest = true;
            nearestDistSq = distSq;
            nearestY = q.y;
        }
    }
    return lowest < 1e29f ? lowest : nearestY;
}

bool positionConditionHolds(const json& condition, const Vec3& p, float tolerance) {
    if (!condition.is_object()) {
        return true;
    }
    const std::string axis = stringOr(condition, "axis", "x");
    const float a = axis == "x" ? p.x : axis == "z" ? p.z : p.y;
    if (!boundsHold(condition, a, tolerance)) {
        return false;
    }
    const json* zone = memberOf(condition, "zone");
    // A zone of fewer than three points encloses nothing and is ignored.
    if (zone && zone->is_array() && zone->size() >= 3 && !insideZone(*zone, p.x, p.z, tolerance)) {
        return false;
    }
    return true;
}

// The two defaults keep a branch's parts apart: without "camera" texts, "whenEndPassed" needs the
// camera at the end and "otherwise" needs it before.
bool cameraRuleHolds(const json& exitPart, bool defaultEnd, bool cameraAtEnd) {
    const std::string fallback = defaultEnd ? "end" : "before";
    const std::string rule = exitPart.is_object() ? stringOr(exitPart, "camera", fallback) : fallback;
    if (rule == "any") {
        return true;
    }
    if (rule == "end") {
        return cameraAtEnd;
    }
    return !cameraAtEnd;
}

}  // namespace vexa::gameplay
