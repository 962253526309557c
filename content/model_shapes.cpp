/*
 * Builds triangle meshes out of boxes, tubes and ellipsoids, and turns the result into a glTF
 * primitive. Each shape appends to the same parallel arrays and offsets its indices by the vertex
 * count it found, so several shapes can share one mesh in any order. Skin data is appended only
 * for a joint of 0 or more, and must then be given for the whole mesh, or the joint and weight
 * arrays would fall out of step with the positions. Triangles run counter-clockwise seen from
 * outside. Once the shapes are in, primitive writes the arrays to a GltfWriter.
 */
#include "model_shapes.h"

#include <algorithm>
#include <cmath>

namespace content {

// Makes 24 vertices and 36 indices. The faces don't share corners, because each face needs its own
// normal and texture coordinates.
void MeshData::addBox(std::array<float, 3> c, std::array<float, 3> h, int jointA, int jointB, float topBlend) {
    // Each face: its normal axis and sign, then the two axes that span it.
    static const int faces[6][3] = {{0, 1, 2}, {0, -1, 2}, {1, 1, 0}, {1, -1, 0}, {2, 1, 0}, {2, -1, 0}};
    for (const auto& f : faces) {
        const int axis = f[0];
        const float sign = float(f[1]);
        // The spanning axes follow from the normal's axis in cyclic order: y (1) gives z (2), then
        // x (0). That makes u cross v point along the positive axis, which the winding below
        // depends on.
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        // Read anew for each face, before its four corners are appended, as the count grows by
        // four every time.
        const uint32_t base = uint32_t(vertexCount());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& k : corners) {
            float p[3];
            p[axis] = c[axis] + sign * h[axis];
            p[u] = c[u] + k[0] * h[u];
            p[v] = c[v] + k[1] * h[v];
            positions.insert(positions.end(), {p[0], p[1], p[2]});
            float n[3] = {0, 0, 0};
            n[axis] = sign;
            normals.insert(normals.end(), {n[0], n[1], n[2]});
            uvs.insert(uvs.end(), {(k[0] + 1) * 0.5f, (k[1] + 1) * 0.5f});
            if (jointA >= 0) {
                const bool top = p[1] > c[1];
                // Only corners above the centre blend. With topBlend 0.5 the top corners take 0.5
                // from each joint, while the bottom ones stay at 1 on jointA.
                const float wb = (jointB >= 0 && top) ? topBlend : 0.0f;
                // Without a second joint the slot names joint 0, at weight 0, since -1 does not
                // fit an unsigned byte.
                joints.insert(joints.end(), {uint8_t(jointA), uint8_t(jointB >= 0 ? jointB : 0), 0, 0});
                weights.insert(weights.end(), {1.0f - wb, wb, 0.0f, 0.0f});
            }
        }
        // Counter-clockwise seen from outside, whichever way the face points.
        if (sign > 0) {
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        } else {
            indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    }
}

namespace {

using V3 = std::array<float, 3>;

// Returns a + b * k, so k = -1 subtracts.
V3 add(V3 a, V3 b, float k = 1.0f) { return {a[0] + b[0] * k, a[1] + b[1] * k, a[2] + b[2] * k}; }
V3 cross(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
// A zero vector gives straight up instead of a division by zero, so a tube whose ends coincide
// still has a direction.
V3 unit(V3 a) {
    const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return l > 0 ? V3{a[0] / l, a[1] / l, a[2] / l} : V3{0, 1, 0};
}

}  // namespace

void MeshData::addVertex(std::array<float, 3> p, std::array<float, 3> n, float u, float v,
                         const std::array<float, 4>& region, int joint) {
    positions.insert(positions.end(), p.begin(), p.end());
    normals.insert(normals.end(), n.begin(), n.end());
    // Region holds the left, top, right and bottom limits. With {0.5, 0, 1, 0.5}, u = 0.5 becomes
    // 0.75 and v = 1 becomes 0.5.
    uvs.insert(uvs.end(), {region[0] + u * (region[2] - region[0]), region[1] + v * (region[3] - region[1])});
    if (joint >= 0) {
        joints.insert(joints.end(), {uint8_t(joint), 0, 0, 0});
        weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
    }
}

// Lays a ring of vertices at each end, joins them with quads, then adds caps with vertices of
// their own. Eight sides give 36 vertices and 32 triangles. The radii must be above zero, because
// the normals divide by them.
void MeshData::addTube(std::array<float, 3> a, std::array<float, 3> b, std::array<float, 2> ra,
                       std::array<float, 2> rb, int joint, const std::array<float, 4>& region, int sides) {
    const V3 d = unit(add(b, a, -1.0f));
    // A helper axis nearly parallel to the tube would leave almost nothing after the projection
    // below, so a tube close to x uses z.
    const V3 side = std::fabs(d[0]) > 0.9f ? V3{0, 0, 1} : V3{1, 0, 0};
    const float along = side[0] * d[0] + side[1] * d[1] + side[2] * d[2];
    // Taking away the part of side that runs along d leaves a vector square to the tube. For a
    // tube going up y, e1 is +x and e2 is -z.
    const V3 e1 = unit(add(side, d, -along));
    const V3 e2 = cross(d, e1);
    const uint32_t first = uint32_t(vertexCount());
    for (int end = 0; end < 2; ++end) {
        const V3 c = end == 0 ? a : b;
        const auto& r = end == 0 ? ra : rb;
        // The first point is repeated at the end, so u can reach 1 there instead of running back
        // to 0 across the last side.
        for (int i = 0; i <= sides; ++i) {
            const float t = 6.2831853f * float(i) / float(sides);
            const V3 p = add(add(c, e1, std::cos(t) * r[0]), e2, std::sin(t) * r[1]);
            // An ellipse's normal divides by the radii where its position multiplies by them;
            // reusing the position's direction would be right only for a circle.
            const V3 n = unit(add(V3{e1[0] * std::cos(t) / r[0], e1[1] * std::cos(t) / r[0], e1[2] * std::cos(t) / r[0]},
                                  e2, std::sin(t) / r[1]));
            addVertex(p, n, float(i) / float(sides), float(end), region, joint);
        }
    }
    const uint32_t ring = uint32_t(sides + 1);
    for (uint32_t i = 0; i < uint32_t(sides); ++i) {
        const uint32_t a0 = first + i, a1 = first + i + 1, b0 = a0 + ring, b1 = a1 + ring;
        indices.insert(indices.end(), {a0, a1, b1, a0, b1, b0});
    }
    // The caps: a fan about each end's centre, facing out along the tube.
    for (int end = 0; end < 2; ++end) {
        const V3 c = end == 0 ? a : b;
        const auto& r = end == 0 ? ra : rb;
        const V3 n = end == 0 ? V3{-d[0], -d[1], -d[2]} : d;
        const uint32_t centre = uint32_t(vertexCount());
        addVertex(c, n, 0.5f, 0.5f, region, joint);
        for (int i = 0; i < sides; ++i) {
            const float t = 6.2831853f * float(i) / float(sides);
            addVertex(add(add(c, e1, std::cos(t) * r[0]), e2, std::sin(t) * r[1]), n, 0.5f + 0.5f * std::cos(t),
                      0.5f + 0.5f * std::sin(t), region, joint);
        }
        for (uint32_t i = 0; i < uint32_t(sides); ++i) {
            // A cap's rim has no repeated point, so the last triangle wraps round: with 8 sides, i
            // = 7 pairs with rim point 0.
            const uint32_t p0 = centre + 1 + i, p1 = centre + 1 + (i + 1) % uint32_t(sides);
            if (end == 1) {
                indices.insert(indices.end(), {centre, p0, p1});
            } else {
                indices.insert(indices.end(), {centre, p1, p0});
            }
        }
    }
}

// Makes a grid of (slices + 1) by (stacks + 1) vertices, 45 with the defaults. The first and last
// rows each collapse to a pole, so one triangle of each quad there has no area. The radii must not
// be zero.
void MeshData::addBall(std::array<float, 3> c, std::array<float, 3> r, int joint, const std::array<float, 4>& region,
                       int slices, int stacks) {
    const uint32_t first = uint32_t(vertexCount());
    for (int j = 0; j <= stacks; ++j) {
        const float phi = 3.1415927f * float(j) / float(stacks);
        for (int i = 0; i <= slices; ++i) {
            const float t = 6.2831853f * float(i) / float(slices);
            const V3 s = {std::sin(phi) * std::cos(t), std::cos(phi), std::sin(phi) * std::sin(t)};
            addVertex({c[0] + r[0] * s[0], c[1] + r[1] * s[1], c[2] + r[2] * s[2]},
                      unit({s[0] / r[0], s[1] / r[1], s[2] / r[2]}), float(i) / float(slices), float(j) / float(stacks),
                      region, joint);
        }
    }
    const uint32_t row = uint32_t(slices + 1);
    for (uint32_t j = 0; j < uint32_t(stacks); ++j) {
        for (uint32_t i = 0; i < uint32_t(slices); ++i) {
            const uint32_t v00 = first + j * row + i, v01 = v00 + 1, v10 = v00 + row, v11 = v10 + 1;
            indices.insert(indices.end(), {v00, v01, v11, v00, v11, v10});
        }
    }
}

nlohmann::json MeshData::primitive(GltfWriter& writer, int material) const {
    nlohmann::json attributes = {{"POSITION", writer.floats(positions, "VEC3", 3)},
                                 {"NORMAL", writer.floats(normals, "VEC3", 3)},
                                 {"TEXCOORD_0", writer.floats(uvs, "VEC2", 2)}};
    // Whether any joints were appended decides if the primitive is skinned. Joints are stored as
    // bytes, four to a vertex, hence the division by 4.
    if (!joints.empty()) {
        const int view = writer.addView(joints.data(), joints.size());
        attributes["JOINTS_0"] = writer.addAccessor(view, GltfWriter::kUbyte, joints.size() / 4, "VEC4");
        attributes["WEIGHTS_0"] = writer.floats(weights, "VEC4", 4);
    }
    // POSITION bounds are required by glTF for positions.
    std::array<float, 3> lo = {1e30f, 1e30f, 1e30f}, hi = {-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < positions.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], positions[i]);
        hi[i % 3] = std::max(hi[i % 3], positions[i]);
    }
    // The bounds are patched into the accessor already in the writer's document, so this must run
    // before the file is produced.
    const int pos = attributes["POSITION"].get<int>();
    writer.doc["accessors"][size_t(pos)]["min"] = lo;
    writer.doc["accessors"][size_t(pos)]["max"] = hi;
    nlohmann::json p = {{"attributes", attributes}, {"indices", writer.indices(indices)}};
    if (material >= 0) {
        p["material"] = material;
    }
    return p;
}

}  // namespace content
