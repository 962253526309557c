// A fighter's body in one piece: tubes from joint to joint, balls at the joints, boxes for the
// head, jaw, hands and feet.
#include "fighter_body.h"

namespace content {

namespace {

using V3 = std::array<float, 3>;

V3 plus(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// The pieces are added to one mesh, each rigid on its bone.
class BodyMaker {
public:
    BodyMaker(const std::vector<Bone>& bones, const std::vector<UvRegion>& regions, const FighterBuild& build)
        : bones_(bones), regions_(regions), build_(build) {}

    V3 at(int b) const { return boneWorld(bones_, b); }
    const UvRegion& region(int b) const { return regions_[size_t(b)]; }

    // A tube on bone b from its joint (moved by from) to bone to's joint (moved by toShift).
    void tube(int b, int to, std::array<float, 2> ra, std::array<float, 2> rb, V3 from = {0, 0, 0},
              V3 toShift = {0, 0, 0}) {
        mesh.addTube(plus(at(b), from), plus(at(to), toShift), ra, rb, b, region(b));
    }
    // A limb: a ball at its joint and a tube to the next joint, thickened by the build's girth.
    void limb(int b, int to, float r0, float r1, float ball) {
        const float g = build_.girth;
        mesh.addBall(at(b), {ball * g, ball * g, ball * g}, b, region(b), 8, 4);
        tube(b, to, {r0 * g, r0 * g}, {r1 * g, r1 * g});
    }
    // The bone's box from the table, textured by its region; the first vertex's index.
    uint32_t box(int b, V3 half, V3 centre, const UvRegion& r) {
        const uint32_t first = uint32_t(mesh.vertexCount());
        const size_t firstUv = mesh.uvs.size();
        mesh.addBox(plus(at(b), centre), half, b);
        for (size_t i = firstUv; i < mesh.uvs.size(); i += 2) {
            mesh.uvs[i] = r[0] + mesh.uvs[i] * (r[2] - r[0]);
            mesh.uvs[i + 1] = r[1] + mesh.uvs[i + 1] * (r[3] - r[1]);
        }
        return first;
    }
    uint32_t tableBox(int b) { return box(b, bones_[size_t(b)].half, bones_[size_t(b)].centre, region(b)); }

    MeshData mesh;

private:
    const std::vector<Bone>& bones_;
    const std::vector<UvRegion>& regions_;
    const FighterBuild& build_;
};

// The trunk: hips, belly and chest as elliptic tubes from the pelvis's joint up to the neck's,
// the neck and the collarbones.
void addTrunk(BodyMaker& m, const FighterBuild& build) {
    const float w = build.waist, s = build.shoulders;
    m.tube(Pelvis, Spine, {0.155f * w, 0.105f * w}, {0.14f * w, 0.1f * w}, {0, -0.09f, 0});
    m.tube(Spine, Spine1, {0.14f * w, 0.1f * w}, {0.16f * s, 0.11f * w});
    m.tube(Spine1, Neck, {0.16f * s, 0.11f * w}, {0.19f * s, 0.115f}, {0, 0, 0}, {0, 0.01f, 0});
    m.tube(Neck, Head, {0.05f, 0.05f}, {0.045f, 0.045f}, {0, -0.02f, 0});
    for (int clavicle : {LClavicle, RClavicle}) {
        m.tube(clavicle, clavicle + 1, {0.05f * s, 0.05f}, {0.06f * s, 0.06f});
    }
}

// A hand: a ball at the wrist, the palm and a thumb on its inner side (toward the body's middle).
void addHand(BodyMaker& m, int hand, float side, float g) {
    const UvRegion& skin = m.region(hand);
    m.mesh.addBall(m.at(hand), {0.038f * g, 0.038f * g, 0.038f * g}, hand, skin, 8, 4);
    m.box(hand, {0.046f * g, 0.056f, 0.034f * g}, {0, -0.058f, 0.005f}, skin);
    m.box(hand, {0.015f, 0.032f, 0.017f}, {-side * 0.05f * g, -0.036f, 0.022f}, skin);
}

// The legs from the hips down; each foot keeps its table's box and toe, so the soles stand where
// they always stood.
void addLegs(BodyMaker& m) {
    for (int thigh : {LThigh, RThigh}) {
        m.limb(thigh, thigh + 1, 0.09f, 0.068f, 0.092f);
        m.limb(thigh + 1, thigh + 2, 0.066f, 0.05f, 0.07f);
        m.mesh.addBall(m.at(thigh + 2), {0.048f, 0.05f, 0.05f}, thigh + 2, m.region(thigh + 2), 8, 4);
        m.tableBox(thigh + 2);
        m.tableBox(thigh + 3);
    }
}

void addHead(BodyMaker& m, const UvRegion& face, const UvRegion& hair, const FighterBuild& build) {
    const uint32_t head = m.tableBox(Head);
    // 24 vertices a box; the fifth face points along +z, the way the figure looks.
    const uint32_t front = head + 16;
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (uint32_t v = 0; v < 4; ++v) {
        m.mesh.uvs[(front + v) * 2] = face[0] + corners[v][0] * (face[2] - face[0]);
        m.mesh.uvs[(front + v) * 2 + 1] = face[1] + corners[v][1] * (face[3] - face[1]);
    }
    m.tableBox(Jaw);
    if (build.hairCap) {
        // The fringe stands a little before the face, over the brows.
        m.box(Head, {0.108f, 0.036f, 0.119f}, {0, 0.2f, 0.0f}, hair);
        m.box(Head, {0.106f, 0.09f, 0.03f}, {0, 0.12f, -0.095f}, hair);
    }
}

}  // namespace

MeshData fighterBody(const std::vector<Bone>& bones, const std::vector<UvRegion>& regions, const UvRegion& face,
                     const UvRegion& hair, const FighterBuild& build) {
    BodyMaker m(bones, regions, build);
    addTrunk(m, build);
    const float g = build.girth;
    for (int upper : {LUpperArm, RUpperArm}) {
        m.mesh.addBall(m.at(upper), {0.072f * build.shoulders, 0.072f, 0.072f}, upper, m.region(upper), 8, 4);
        m.tube(upper, upper + 1, {0.062f * g, 0.062f * g}, {0.052f * g, 0.052f * g});
        m.limb(upper + 1, upper + 2, 0.05f, 0.04f, 0.053f);
        addHand(m, upper + 2, upper == LUpperArm ? 1.0f : -1.0f, g);
    }
    addLegs(m);
    addHead(m, face, hair, build);
    if (build.ponytail) {
        m.tube(Tail1, Tail2, {0.035f, 0.03f}, {0.03f, 0.026f});
        const Bone& tip = bones[size_t(Tail2)];
        m.tube(Tail2, Tail2, {0.03f, 0.026f}, {0.02f, 0.018f}, {0, 0, 0},
               {2 * tip.centre[0], 2 * tip.centre[1], 2 * tip.centre[2]});
    }
    // Bones after the fighters' own (a remade ponytail's tip, a bazooka) keep their boxes.
    for (int b = BoneCount; b < int(bones.size()); ++b) {
        if (bones[size_t(b)].parent == Tail2 && !build.ponytail) {
            continue;
        }
        m.tableBox(b);
    }
    return m.mesh;
}

}  // namespace content
