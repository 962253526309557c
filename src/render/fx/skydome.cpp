/*
 * Generates a dome as a cap cut from a sphere and queues it for drawing as one indexed mesh. A
 * build bounds the ring count and the sweep, then fills the vertices and the indices, which must
 * agree on one layout: the apex at 0, then the rings from the top down. Building again replaces
 * the mesh, and a dome that was never built draws nothing.
 */
#include "render/fx/skydome.h"

#include "core/base/log.h"
#include "core/math/angles.h"
#include "render/fx/effect_materials.h"
#include "render/fx/index_lists.h"
#include "render/render_world.h"

#include <algorithm>
#include <cmath>

namespace vexa::fx {
namespace {

float radians(float degrees) { return degrees * kPi / 180.0f; }

// The rings' vertices: the apex, then n rings of m + 1 columns, the last repeating the first.
void buildVertices(std::vector<render::DrawVertex>& out, int n, float sweep, const SkydomeParams& p) {
    const int m = 4 * n;
    // The total is 4n * n + n + 1 vertices: 127 rings make 64644, while 128 would make 65665, more
    // than 16-bit indices can address.
    out.assign(static_cast<size_t>(n) * (m + 1) + 1, render::DrawVertex{});
    // The sphere whose cap of half-angle sweep has a rim of the given radius, and the height of
    // the rim plane above its centre.
    const float sphere = p.radius / std::cos(radians(90.0f - sweep));
    // For radius 100 and sweep 30 the sphere is 200 and the rim plane 173.2 above its centre, so
    // the apex stands 26.8 above the origin before height scaling. At sweep 90 the cap is a half
    // sphere and the rim is 0.
    const float rim = sphere * std::sin(radians(90.0f - sweep));
    out[0] = render::DrawVertex{p.origin.x, (sphere - rim) * p.heightScale + p.origin.y, p.origin.z, 0xFFFFFFFFu,
                                0.5f, 0.0f};
    for (int j = 1; j <= n; ++j) {
        const float theta = radians(static_cast<float>(j) * sweep / static_cast<float>(n));
        const float y = (std::cos(theta) * sphere - rim) * p.heightScale;
        const float ring = std::sin(theta) * sphere;
        const float v = static_cast<float>(j) * p.textureScaleV / static_cast<float>(n);
        render::DrawVertex* row = &out[1 + static_cast<size_t>(j - 1) * (m + 1)];
        for (int c = 0; c <= m; ++c) {
            const float u = static_cast<float>(c) * p.textureScaleU / static_cast<float>(4 * n);
            if (c == m) {
                // Copying the first column closes the seam exactly, where the sine and cosine of a
                // full turn could be off by rounding. Only u differs, so the texture ends at its
                // full scale.
                row[c] = row[0];
                row[c].u = u;
                continue;
            }
            const float psi = radians(static_cast<float>(c) * 90.0f / static_cast<float>(n));
            row[c] = render::DrawVertex{p.origin.x + ring * std::sin(psi), p.origin.y + y,
                                        p.origin.z + ring * std::cos(psi), 0xFFFFFFFFu, u, v};
        }
    }
}

// The apex fan, then one strip per column down through the rings.
void buildIndices(std::vector<uint16_t>& out, int n) {
    const int m = 4 * n;
    out.clear();
    std::vector<uint16_t> list;
    list.push_back(0);
    // Running the ring backwards gives fan triangles of apex, c + 1, c, the same winding as the
    // first triangle of the strips below. The repeated column closes the circle.
    for (int c = m + 1; c >= 1; --c) {
        list.push_back(static_cast<uint16_t>(c));
    }
    appendFan(out, list.data(), static_cast<int>(list.size()));
    if (n < 2) {
        return;
    }
    for (int c = 0; c < m; ++c) {
        list.clear();
        // With n = 2 there are 8 columns and 9 vertices per ring: column 0 lists 1, 2, 10, 11 and
        // column 7 lists 8, 9, 17, 18, the last being the final vertex.
        list.push_back(static_cast<uint16_t>(c + 1));
        list.push_back(static_cast<uint16_t>(c + 2));
        for (int l = 1; l < n; ++l) {
            list.push_back(static_cast<uint16_t>(c + (m + 1) * l + 1));
            list.push_back(static_cast<uint16_t>(c + (m + 1) * l + 2));
        }
        appendStrip(out, list.data(), static_cast<int>(list.size()));
    }
}

}  // namespace

Skydome::Handle Skydome::create() {
    Handle dome(new Skydome());
    makeSkydomeMaterial(dome->material);
    return dome;
}

void Skydome::destroy(Skydome* dome) { delete dome; }

void Skydome::build(Skydome* dome, gl::Texture* texture, const Mat4& transform, const SkydomeParams& params) {
    if (!dome) {
        return;
    }
    int n = std::max(params.numSubdiv, 1);
    if (n > kMaxRings) {
        logWarn("skydome: {} rings pass 16-bit indices, drawing {}", n, kMaxRings);
        n = kMaxRings;
    }
    // The lower bound keeps the sphere's radius finite, as the rim radius is divided by the sine
    // of the sweep.
    const float sweep = std::clamp(params.vertSweep, 0.001f, 90.0f);
    buildVertices(dome->vertices, n, sweep, params);
    buildIndices(dome->indices, n);
    dome->material.texture = texture;
    dome->transform = transform;
}

void Skydome::draw(Skydome* dome, render::RenderWorld& world) {
    if (!dome || dome->vertices.empty() || dome->indices.empty()) {
        return;
    }
    render::DrawRecord record;
    // The record borrows the dome's material and arrays, so the dome must stay alive and not be
    // rebuilt until the record has been used.
    record.material = &dome->material;
    record.vertices = dome->vertices.data();
    record.vertexCount = static_cast<int32_t>(dome->vertices.size());
    record.indices = dome->indices.data();
    record.indexCount = static_cast<int32_t>(dome->indices.size());
    record.world = dome->transform;
    record.pass = 1;
    record.alphaScale = 1.0f;
    record.order = 2;
    record.depthOverride = -1.0f;
    world.drawRecords.push_back(record);
}

}  // namespace vexa::fx
