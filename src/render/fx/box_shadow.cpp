/*
 * Projects a model's joint boxes straight down onto a flat height and draws them as one indexed
 * mesh. create() prepares the material, build() writes eight flattened corners per box and fits
 * the index list to the box count, and draw() queues a record with raw pointers into both lists.
 * The shadow must therefore outlive that record, and a build() before the record is read can move
 * or change what it points at.
 */
#include "render/fx/box_shadow.h"

#include "core/base/log.h"
#include "models/model_data.h"
#include "models/pose.h"
#include "render/fx/effect_materials.h"
#include "render/render_world.h"

namespace vexa::fx {
namespace {

// The six faces of a box of eight points, as twelve triangles.
const uint16_t kBoxTriangles[36] = {0, 2, 1, 0, 3, 2, 1, 6, 5, 1, 2, 6, 5, 7, 4, 5, 6, 7,
                                    4, 3, 0, 4, 7, 3, 4, 1, 5, 4, 0, 1, 3, 7, 2, 7, 6, 2};

// The point placed by m, dropped onto the floor height.
render::DrawVertex floorPoint(const Mat4& m, float px, float py, float pz, float height, uint32_t color) {
    // Only x and z are worked out, because the given height replaces y. The divide matters when
    // the matrix has a projective last row; w = 0 is left undivided.
    float x = m[0] * px + m[4] * py + m[8] * pz + m[12];
    float z = m[2] * px + m[6] * py + m[10] * pz + m[14];
    const float w = m[3] * px + m[7] * py + m[11] * pz + m[15];
    if (w != 1.0f && w != 0.0f) {
        x /= w;
        z /= w;
    }
    return render::DrawVertex{x, height, z, color, 0.0f, 0.0f};
}

void fillIndices(std::vector<uint16_t>& indices, size_t boxes) {
    // The contents depend on the box count alone, so an equal size means an equal list. The second
    // box uses vertices 8 .. 15, and the last of 8192 boxes ends at 65535, the top of uint16_t.
    if (indices.size() == 36 * boxes) {
        return;
    }
    indices.resize(36 * boxes);
    for (size_t j = 0; j < boxes; ++j) {
        const uint16_t c = static_cast<uint16_t>(8 * j);
        for (int k = 0; k < 36; ++k) {
            indices[36 * j + k] = static_cast<uint16_t>(c + kBoxTriangles[k]);
        }
    }
}

}  // namespace

BoxShadow::Handle BoxShadow::create() {
    Handle shadow(new BoxShadow());
    makeBoxShadowMaterial(shadow->material);
    return shadow;
}

void BoxShadow::destroy(BoxShadow* shadow) { delete shadow; }

void BoxShadow::build(BoxShadow* shadow, const scene::Model& model, const scene::Pose& pose, float height,
                      uint32_t color) {
    if (!shadow) {
        return;
    }
    shadow->vertices.clear();
    const int matrices = static_cast<int>(pose.world.size());
    size_t boxes = 0;
    for (const scene::JointBox& box : model.jointBoxes) {
        // A box whose node has no matrix in the pose is skipped and does not count towards the
        // limit.
        if (box.node < 0 || box.node >= matrices) {
            continue;
        }
        if (boxes == kMaxBoxes) {
            if (!shadow->warnedTooMany) {
                logWarn("box shadow: more than {} joint boxes, the rest cast no shadow", kMaxBoxes);
                shadow->warnedTooMany = true;
            }
            break;
        }
        const Mat4& m = pose.world[box.node];
        const float cx = (box.min.x + box.max.x) / 2.0f;
        // A box from x = -1 to 1 gets a half width of 1.7 and spans -1.7 .. 1.7 about the same
        // centre.
        const float hx = (box.max.x - box.min.x) / 2.0f * 1.7f;  // widened along x
        const float x0 = cx - hx, x1 = cx + hx;
        const float y0 = box.min.y, y1 = box.max.y, z0 = box.min.z, z1 = box.max.z;
        const float points[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                    {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        for (const auto& p : points) {
            shadow->vertices.push_back(floorPoint(m, p[0], p[1], p[2], height, color));
        }
        ++boxes;
    }
    fillIndices(shadow->indices, boxes);
}

void BoxShadow::draw(BoxShadow* shadow, render::RenderWorld& world) {
    if (!shadow || shadow->vertices.empty()) {
        return;
    }
    render::DrawRecord record;
    record.material = &shadow->material;
    record.vertices = shadow->vertices.data();
    record.vertexCount = static_cast<int32_t>(shadow->vertices.size());
    record.indices = shadow->indices.data();
    // Two boxes are 16 vertices, which gives 72 indices.
    record.indexCount = static_cast<int32_t>(shadow->vertices.size() / 8 * 36);
    record.pass = 0;
    record.alphaScale = 1.0f;
    record.order = 1;
    record.depthOverride = -1.0f;
    world.drawRecords.push_back(record);
}

}  // namespace vexa::fx
