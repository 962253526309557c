/*
 * Turns a parsed stage description into the typed tables the stage works with. readStageDef walks
 * the top-level lists in order and hands each entry to a small reader, which starts from a default
 * record and fills in the keys it finds. Checkpoints nest the same way, calling the readers for
 * walls, floors and enemies. Order in the lists matters, because enemies, stage lights and
 * checkpoints refer to other entries by index. The whole description and each prop's raw entry are
 * kept beside the typed fields for keys not read here.
 */
#include "gameplay/stage/stage_def.h"

#include "gameplay/stage/stage_json.h"

#include <algorithm>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

// A ground point [x, z]; a shorter list leaves the outputs as they were.
void readGroundPoint(const json* point, float& x, float& z) {
    // A missing key arrives as null and keeps the caller's values.
    if (!point) {
        return;
    }
    float xz[2] = {x, z};
    readFloats(*point, xz, 2);
    x = xz[0];
    z = xz[1];
}

// A "quad" of four ground points; a list of fewer points leaves the quad as it was.
void readQuad(const json& entry, FloorQuad& quad) {
    const json* points = memberOf(entry, "quad");
    if (!points) {
        return;
    }
    // Only short arrays are turned away here. A quad that is not an array goes on to at(), which
    // raises the JSON library's type error.
    if (points->is_array() && points->size() < 4) {
        return;
    }
    // Points after the fourth are ignored.
    for (size_t i = 0; i < 4; ++i) {
        readGroundPoint(&points->at(i), quad.x[i], quad.z[i]);
    }
}

// Without the key nothing is written, so the caller's array must already hold its defaults.
void readListMember(const json& entry, const char* key, float* out, size_t count) {
    if (const json* list = memberOf(entry, key)) {
        readFloats(*list, out, count);
    }
}

Vec3 pointMember(const json& entry, const char* key) {
    const json* value = memberOf(entry, key);
    return value ? jsonVec3(*value) : Vec3{};
}

PropDef readProp(const json& entry) {
    PropDef prop;
    prop.id = intOr(entry, "id", 0);
    prop.mesh = stringOr(entry, "mesh", "");
    prop.anim = stringOr(entry, "anim", "");
    prop.pos = pointMember(entry, "pos");
    readListMember(entry, "half", prop.half, 2);
    prop.height = floatOr(entry, "height", 0.0f);
    prop.tol = floatOr(entry, "tol", 0.05f);
    prop.life = intOr(entry, "life", 0);
    const json* result = memberOf(entry, "result");
    // A missing or non-numeric result becomes -1, which stands for nothing, whereas a fresh
    // PropDef holds 0.
    prop.result = result && result->is_number() ? jsonInt(*result) : -1;
    for (const json& pair : listOr(entry, "anims")) {
        // Reset for each pair, so a short pair is filled up with 0 and not with the numbers of the
        // pair before.
        float ab[2] = {0.0f, 0.0f};
        readFloats(pair, ab, 2);
        prop.anims.emplace_back(ab[0], ab[1]);
    }
    prop.soundType = intOr(entry, "soundType", 0);
    prop.breakable = boolOr(entry, "breakable", false);
    prop.specular = boolOr(entry, "specular", false);
    prop.upperPlane = boolOr(entry, "upperPlane", true);
    const json* tops = memberOf(entry, "tops");
    // An empty list still sets hasTops, which keeps a prop with no tops apart from one whose entry
    // does not mention them.
    if (tops && tops->is_array()) {
        prop.hasTops = true;
        for (const json& top : *tops) {
            FloorQuad quad;
            readQuad(top, quad);
            quad.y = floatOr(top, "y", 0.0f);
            // The prop's id replaces any id in the top's own entry, so a floor found under a hero
            // leads back to its prop.
            quad.id = prop.id;
            prop.tops.push_back(quad);
        }
    }
    prop.entry = entry;
    return prop;
}

// Any other name, a misspelled one included, becomes type 3, the directional light.
uint8_t lightType(const std::string& name) {
    if (name == "point") {
        return 1;
    }
    if (name == "spot") {
        return 2;
    }
    return 3;
}

render::Light readLight(const json& entry) {
    // The description's lights start dark and unattenuated, not from the renderer's white default.
    render::Light light;
    light.type = 3;
    for (int i = 0; i < 4; ++i) {
        light.diffuse[i] = 0.0f;
        light.specular[i] = 0.0f;
        light.ambient[i] = 0.0f;
    }
    light.position = {};
    light.direction = {};
    light.range = 1e30f;
    light.falloff = 0.0f;
    light.attenuation0 = 1.0f;
    light.attenuation1 = 0.0f;
    light.attenuation2 = 0.0f;
    light.theta = 0.0f;
    light.phi = 0.0f;
    light.enabled = 0;

    light.type = lightType(stringOr(entry, "type", "directional"));
    readListMember(entry, "diffuse", light.diffuse, 4);
    readListMember(entry, "specular", light.specular, 4);
    readListMember(entry, "ambient", light.ambient, 4);
    light.position = pointMember(entry, "position");
    light.direction = pointMember(entry, "direction");
    light.range = floatOr(entry, "range", 1e30f);
    light.falloff = floatOr(entry, "falloff", 0.0f);
    // The three factors are separate fields, so they pass through an array that starts with their
    // defaults. A list of [0, 0.2] gives 0, 0.2 and 0.
    float attenuation[3] = {light.attenuation0, light.attenuation1, light.attenuation2};
    readListMember(entry, "attenuation", attenuation, 3);
    light.attenuation0 = attenuation[0];
    light.attenuation1 = attenuation[1];
    light.attenuation2 = attenuation[2];
    light.theta = floatOr(entry, "theta", 0.0f);
    light.phi = floatOr(entry, "phi", 0.0f);
    light.enabled = boolOr(entry, "onAfterInit", false) ? 1 : 0;
    return light;
}

WallDef readWall(const json& entry) {
    WallDef wall;
    readGroundPoint(memberOf(entry, "a"), wall.ax, wall.az);
    readGroundPoint(memberOf(entry, "b"), wall.bx, wall.bz);
    // Starts from the wall's own range, so a list with one number changes only yMin.
    float y[2] = {wall.yMin, wall.yMax};
    readListMember(entry, "y", y, 2);
    wall.yMin = y[0];
    wall.yMax = y[1];
    wall.tol = floatOr(entry, "tol", -1.0f);
    wall.prop = intOr(entry, "prop", -1);
    return wall;
}

// A floor with fewer than four points is still returned, with its corners at 0. The id of -1 marks
// a floor that names none.
FloorQuad readFloor(const json& entry) {
    FloorQuad floor;
    readQuad(entry, floor);
    floor.y = floatOr(entry, "y", 0.0f);
    floor.id = intOr(entry, "id", -1);
    return floor;
}

// These fallbacks repeat the defaults of EnemySpawn; change both together. The type is not checked
// against enemyTypes here.
EnemySpawn readEnemy(const json& entry) {
    EnemySpawn enemy;
    enemy.type = intOr(entry, "type", 0);
    enemy.pos = pointMember(entry, "pos");
    enemy.dir = floatOr(entry, "dir", 0.0f);
    enemy.life = intOr(entry, "life", 50);
    enemy.behaviour = intOr(entry, "behaviour", 0);
    enemy.stupidity = intOr(entry, "stupidity", 8);
    enemy.players = intOr(entry, "players", 1);
    return enemy;
}

// Returns a copy, so the checkpoint owns its JSON and does not point into the description.
json jsonOr(const json& entry, const char* key, json fallback) {
    const json* value = memberOf(entry, key);
    return value ? *value : fallback;
}

CheckpointDef readCheckpoint(const json& entry) {
    CheckpointDef ck;
    ck.start = pointMember(entry, "start");
    ck.end = pointMember(entry, "end");
    // Taken from the entry and not worked out from start and end. Stage::aimCamera divides by it,
    // so the default is 1 and not 0.
    ck.lengthSq = floatOr(entry, "lengthSq", 1.0f);
    const json* view = memberOf(entry, "view");
    if (view) {
        // Filled by position, so this must keep the field order of CameraView. Without a view the
        // box stays all zero, which Stage::autoNavUpdate takes as no box at all.
        ck.view = {numberOr(*view, "minX", 0.0f), numberOr(*view, "maxX", 0.0f), numberOr(*view, "minZ", 0.0f),
                   numberOr(*view, "maxZ", 0.0f), numberOr(*view, "minY", 0.0f)};
    }
    readListMember(entry, "camDist", ck.camDist, 2);
    const json* bounds = memberOf(entry, "cameraBounds");
    if (bounds && bounds->is_object()) {
        // The flag is needed because a box of zeros could not be told from a missing one.
        ck.hasCameraBounds = true;
        ck.cameraBounds = {numberOr(*bounds, "minX", 0.0f), numberOr(*bounds, "maxX", 0.0f),
                           numberOr(*bounds, "minZ", 0.0f), numberOr(*bounds, "maxZ", 0.0f)};
    }
    for (const json& wall : listOr(entry, "vplanes")) {
        ck.vplanes.push_back(readWall(wall));
    }
    for (const json& floor : listOr(entry, "hplanes")) {
        ck.hplanes.push_back(readFloor(floor));
    }
    for (const json& prop : listOr(entry, "props")) {
        ck.props.push_back(jsonInt(prop));
    }
    for (const json& enemy : listOr(entry, "enemies")) {
        ck.enemies.push_back(readEnemy(enemy));
    }
    ck.explicitPlayers = boolOr(entry, "explicitPlayers", false);
    ck.maxEvilsPerGood = intOr(entry, "maxEvilsPerGood", 3);
    // Each fallback has the shape its readers expect: empty lists for the actions, an empty object
    // for the exit, and null for a checkpoint without a wave.
    ck.onEnter = jsonOr(entry, "onEnter", json::array());
    ck.onCleared = jsonOr(entry, "onCleared", json::array());
    ck.exit = jsonOr(entry, "exit", json::object());
    ck.wave = jsonOr(entry, "wave", json());
    return ck;
}

// Copies the camera path of each checkpoint into fixed slots. Keys past kCameraKeySlots are
// dropped, and slots without a key keep their default points.
void readCameraKeys(const json& description, StageDef& def) {
    const json* camera = memberOf(description, "camera");
    if (!camera) {
        return;
    }
    const json& keys = listOr(*camera, "keys");
    const size_t count = std::min<size_t>(keys.size(), kCameraKeySlots);
    for (size_t i = 0; i < count; ++i) {
        def.cameraKeyStart[i] = pointMember(keys[i], "start");
        def.cameraKeyEnd[i] = pointMember(keys[i], "end");
    }
}

}  // namespace

// Builds the record while it is still writable and returns it as shared and const, so its holders
// can all read one copy but not change it.
std::shared_ptr<const StageDef> readStageDef(const json& description) {
    auto def = std::make_shared<StageDef>();
    def->description = description;
    def->id = stringOr(description, "id", "");
    for (const json& name : listOr(description, "enemies")) {
        // A name that is not a string raises the type error here. Positions are kept, as an
        // enemy's type is an index into this list.
        def->enemyTypes.push_back(name.get<std::string>());
    }
    for (const json& prop : listOr(description, "props")) {
        def->props.push_back(readProp(prop));
    }
    for (const json& light : listOr(description, "lights")) {
        def->lights.push_back(readLight(light));
    }
    for (const json& index : listOr(description, "stageLights")) {
        def->stageLights.push_back(jsonInt(index));
    }
    readCameraKeys(description, *def);
    for (const json& checkpoint : listOr(description, "checkpoints")) {
        def->checkpoints.push_back(readCheckpoint(checkpoint));
    }
    return def;
}

}  // namespace vexa::gameplay
