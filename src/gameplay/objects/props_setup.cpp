// Setting up the props: each tied to its scene node and motion, with its drop drawn when the
// description leaves it to chance; hidden props and the glass parts of compound props; and a
// prop's collision floor and box, and its place in the checkpoints' prop lists.
#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gameplay/stage/stage.h"
#include "gameplay/stage/stage_json.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <algorithm>

namespace vexa::gameplay {

namespace {

using nlohmann::json;

// One draw of the stage random generator, 0 .. 32767.
int32_t drawRandom(StageWorld& world) {
    // Each draw advances world.random, so one draw more or less changes the results of all later
    // ones.
    world.random = world.random * 214013u + 2531011u;
    return int32_t((world.random >> 16) & 0x7fffu);
}

// Codes 6 to 8 one time in five, 4 and 5 one time in divisor of the rest, else 1 to 3.
int32_t randomDrop(StageWorld& world, int divisor) {
    // Two draws are always made, and a third only when r1 is no multiple of 5. With r1 = 10 and r2
    // = 7 the code is 6 + 1 = 7; with r1 = 3, r2 = 8, divisor 4 and r3 = 5 it is 4 + 1 = 5.
    const int32_t r1 = drawRandom(world);
    const int32_t r2 = drawRandom(world);
    if (r1 % 5 == 0) {
        return 6 + r2 % 3;
    }
    const int32_t r3 = drawRandom(world);
    return r2 % divisor == 0 ? 4 + r3 % 2 : 1 + r3 % 3;
}

// The divisor is used in a remainder, so 0 must not get through. At 1 each remainder is 0, and
// codes 1 to 3 no longer come up.
int dropDivisor(const Stage& stage) {
    const json& d = stage.description->description;
    const json* drop = memberOf(d, "randomDrop");
    if (!drop) {
        return 4;
    }
    const int divisor = intOr(*drop, "pointsBigDivisor", 4);
    if (divisor < 1) {
        logWarn("stage {}: randomDrop.pointsBigDivisor {} is below 1; 1 is used", stage.name, divisor);
        return 1;
    }
    return divisor;
}

// A checkpoint's prop list comes from the description: an index the props do not hold would
// have the updates and hits read past the props.
void dropUnknownProps(Stage& stage) {
    for (size_t c = 0; c < stage.checkpoints.size(); ++c) {
        std::vector<int32_t>& list = stage.checkpoints[c].props;
        const auto outside = [&](int32_t index) {
            if (index >= 0 && size_t(index) < stage.props.size()) {
                return false;
            }
            logWarn("stage {}: checkpoint {} lists prop {}, which the stage does not have", stage.name, c, index);
            return true;
        };
        // remove_if keeps the order of the remaining entries, which matters because hitProps takes
        // the first match.
        list.erase(std::remove_if(list.begin(), list.end(), outside), list.end());
    }
}

void tieToScene(Stage& stage, Prop& prop, int index) {
    const PropDef& def = *prop.def;
    prop.node = stage.sceneModel ? stage.sceneModel->findNode(def.mesh) : -1;
    if (prop.node >= 0) {
        // Records which prop owns the scene node; markGlassParts may later clear the owner of a
        // glass node.
        stage.nodeOwner[size_t(prop.node)] = index;
    }
    const Settings* settings = stage.context->settings;
    // Without settings the default of a fresh Settings object applies.
    const int lightsDetail = settings ? settings->lightsDetail : Settings().lightsDetail;
    if (stage.xSceneModel && def.specular && lightsDetail > 1) {
        prop.xSceneNode = stage.xSceneModel->findNode(def.mesh);
    }
    if (stage.motionSet) {
        prop.motion = findMotion(*stage.motionSet, stage.motionSet->findNode(def.mesh));
    }
    // The idle loop is the third range. Both the entry's count and the ranges actually read must
    // reach 3, or the prop stands still at frame 0.
    if (intOr(def.entry, "nAnims", 0) >= 3 && def.anims.size() >= 3) {
        prop.anim = PropIdleLoop;
        prop.frame = def.anims[2].first;
    } else {
        prop.anim = PropStill;
        prop.frame = 0.0f;
    }
    // Needs prop.frame, so it follows the choice of range. Frames run at 30 a second: a loop that
    // starts at frame 45 is sampled at 1.5 seconds.
    if (stage.motionSet && prop.motion.animated()) {
        prop.motionStart = prop.motion.sample(*stage.motionSet, *stage.motionPose, prop.frame / 30.0f);
    }
}

// Gives each compound prop its glass node and takes that node away from any owner in the stage
// model. It must run after the props are tied, or tieToScene could set an owner again. A missing
// "prop" or "glass" key makes at() throw.
void markGlassParts(Stage& stage) {
    for (const json& entry : listOr(stage.description->description, "compoundProps")) {
        const int index = entry.at("prop").get<int>();
        const std::string glass = entry.at("glass").get<std::string>();
        if (index >= 0 && size_t(index) < stage.props.size() && stage.xSceneModel) {
            stage.props[size_t(index)].glassNode = stage.xSceneModel->findNode(glass);
        }
        const int node = stage.sceneModel ? stage.sceneModel->findNode(glass) : -1;
        if (node >= 0) {
            stage.nodeOwner[size_t(node)] = OwnerNobody;
        }
    }
}

}  // namespace

// Rebuilds all props from the description, one for each entry at the same index. Each def points
// into description->props, so that vector must not be reallocated while the props live. Unknown
// checkpoint entries go last, when the number of props is settled.
void Stage::setupProps() {
    props.assign(description->props.size(), Prop{});
    std::vector<bool> hidden(props.size(), false);
    for (const json& index : listOr(description->description, "hiddenProps")) {
        const int i = index.get<int>();
        if (i >= 0 && size_t(i) < props.size()) {
            hidden[size_t(i)] = true;
        }
    }
    const int divisor = dropDivisor(*this);
    for (size_t i = 0; i < props.size(); ++i) {
        Prop& prop = props[i];
        prop.def = &description->props[i];
        prop.life = prop.def->life;
        prop.result = prop.def->result;
        // A result of -1 asks for a random drop. The draws follow the index order and are made for
        // unbreakable props too, so skipping one would change the drops of the props after it.
        if (prop.result == -1) {
            prop.result = randomDrop(world, divisor);
        }
        // Only a breakable prop with a mesh is tied to the scene, and only such a prop can be
        // hidden by the description.
        if (prop.def->breakable && !prop.def->mesh.empty()) {
            tieToScene(*this, prop, int(i));
            if (hidden[i]) {
                prop.gone = prop.hidden = true;
            }
        } else {
            prop.anim = PropStill;
        }
    }
    markGlassParts(*this);
    dropUnknownProps(*this);
}

// Kind 0 only enters the prop in checkpoint lists, kind 2 only adds its floors and box, and any
// other kind does both. Nothing checks for an earlier entry, so a second call adds the prop twice.
void Stage::addPropCollision(int prop, int joinWith, int kind) {
    if (prop < 0 || size_t(prop) >= props.size()) {
        return;
    }
    if (kind != 0) {
        const PropDef& def = *props[size_t(prop)].def;
        StageGeometry& g = world.geometry;
        const auto addFloor = [&](float x0, float z0, float x1, float z1, float x2, float z2, float x3, float z3, float y) {
            // When the floor table is full the floor is left out, and the box is still tried.
            if (g.floorCount >= StageGeometry::kMaxFloors) {
                return;
            }
            StageGeometry::makeFloor(g.floors[g.floorCount], prop, x0, z0, x1, z1, x2, z2, x3, z3, y);
            // The new floor's index goes into the checkpoint section's list, and then both counts
            // advance. The floor has to be written first, while floorCount still names its place.
            g.floorLists[SectionCheckpoint][g.floorListCount[SectionCheckpoint]++] = g.floorCount++;
        };
        if (def.hasTops) {
            for (const FloorQuad& q : def.tops) {
                addFloor(q.x[0], q.z[0], q.x[1], q.z[1], q.x[2], q.z[2], q.x[3], q.z[3], q.y);
            }
        } else {
            const float x = def.pos.x, z = def.pos.z, hx = def.half[0], hz = def.half[1];
            // Without described tops, one rectangle covers the box at its full height: a prop at
            // (2, 0, 3) with halves 1 and 0.5 and height 1.5 gets a floor from x 1 to 3 and z 2.5
            // to 3.5 at y 1.5.
            addFloor(x - hx, z - hz, x + hx, z - hz, x + hx, z + hz, x - hx, z + hz, def.pos.y + def.height);
        }
        if (g.boxCount < StageGeometry::kMaxBoxes) {
            // The prop's index goes in last; removePropFromWorld finds the box by its id.
            g.boxes[g.boxCount++] = {def.pos.x, def.pos.y, def.pos.z, def.half[0], def.height, def.half[1], def.tol, prop};
        }
        logDebug("prop {} collision added (type {}), {} boxes", prop, kind, g.boxCount);
        if (kind == 2) {
            return;
        }
    }
    for (CheckpointDef& ck : checkpoints) {
        // With joinWith -1 the prop enters every checkpoint, otherwise only those that already
        // list joinWith.
        if (joinWith == -1 || std::find(ck.props.begin(), ck.props.end(), joinWith) != ck.props.end()) {
            ck.props.push_back(prop);
        }
    }
}

}  // namespace vexa::gameplay
