/*
 * Finds a weapon's drawn end by having the weapons draw into a RenderWorld of its own, picking the
 * instance of the wanted type nearest the hand, and carrying a point of the mesh's bounds through
 * that instance's transform. The answer thus comes from the drawing alone.
 */
#include "support/stage/held_weapon.h"

#include "gameplay/characters/character.h"
#include "gameplay/characters/rotations.h"
#include "gameplay/objects/weapons.h"
#include "models/model_data.h"
#include "render/render_world.h"

#include <algorithm>

namespace vexa::test {

namespace {

// The middle of the face of the bounds lo..hi furthest from the origin.
Vec3 farFace(const Vec3& lo, const Vec3& hi) {
    // For bounds from (-0.1, -0.1, -0.2) to (0.1, 0.1, 1) the middle is (0, 0, 0.4), and the face
    // at (0, 0, 1) wins with length 1. On a tie the face listed first stays.
    const Vec3 mid = (lo + hi) * 0.5f;
    Vec3 best = mid;
    for (const Vec3& face : {Vec3{lo.x, mid.y, mid.z}, Vec3{hi.x, mid.y, mid.z}, Vec3{mid.x, lo.y, mid.z},
                             Vec3{mid.x, hi.y, mid.z}, Vec3{mid.x, mid.y, lo.z}, Vec3{mid.x, mid.y, hi.z}}) {
        if (face.length() > best.length()) {
            best = face;
        }
    }
    return best;
}

}  // namespace

bool drawnWeaponEnd(gameplay::Weapons& weapons, const gameplay::Character& holder, int type, Vec3* end) {
    // The range of type is tested before it indexes typeNodes, and a negative node means the type
    // has none. On each false return *end is left untouched.
    if (!weapons.model || type < 0 || type >= gameplay::kWeaponTypeCount || weapons.typeNodes[type] < 0) {
        return false;
    }
    const scene::Model& model = *weapons.model;
    const int meshIndex = model.nodes[size_t(weapons.typeNodes[type])].mesh;
    if (meshIndex < 0) {
        return false;
    }
    const scene::Mesh& mesh = model.meshes[size_t(meshIndex)];
    render::RenderWorld drawn;
    weapons.draw(drawn);
    const Vec3 hand = holder.bonePosition(holder.rHandBone);
    const auto distance = [&](const render::MeshInstance& i) { return (gameplay::translationOf(i.world) - hand).length(); };
    const render::MeshInstance* held = nullptr;
    for (const render::MeshInstance& instance : drawn.meshInstances) {
        // An instance is known by the address of its primitive. Matching only the mesh's first one
        // passes over the instances of its other primitives.
        if (instance.primitive == &mesh.primitives.front() && (!held || distance(instance) < distance(*held))) {
            held = &instance;
        }
    }
    if (!held) {
        return false;
    }
    // The box starts inside out, so the first primitive sets both corners; the rest widen it to
    // the whole mesh.
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const scene::Primitive& p : mesh.primitives) {
        lo = {std::min(lo.x, p.boundsMin.x), std::min(lo.y, p.boundsMin.y), std::min(lo.z, p.boundsMin.z)};
        hi = {std::max(hi.x, p.boundsMax.x), std::max(hi.y, p.boundsMax.y), std::max(hi.z, p.boundsMax.z)};
    }
    *end = held->world.transformPoint(farFace(lo, hi));
    return true;
}

}  // namespace vexa::test
