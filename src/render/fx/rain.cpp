/*
 * Builds a set of nested cylinders and a ground quad once, then moves only their texture
 * coordinates. The build step writes a fixed base mesh, with the cylinders first and the four
 * ground vertices last, plus the index lists. The update step recentres the mesh on the camera and
 * rewrites the working vertices from that base, and the draw step queues records that point into
 * them. Update and draw may be called before a build; nothing is drawn until then.
 */
#include "render/fx/rain.h"

#include "core/base/log.h"
#include "core/math/angles.h"
#include "render/fx/effect_materials.h"
#include "render/fx/index_lists.h"
#include "render/render_world.h"

#include <algorithm>
#include <cmath>

namespace vexa::fx {
namespace {

constexpr int64_t kMaxVertices = 65536;  // what 16-bit indices address
constexpr int kGroundVertices = 4;
constexpr int kMaxSegments = (kMaxVertices - kGroundVertices) / 2;  // one cylinder past the limit

render::DrawVertex whiteVertex(float x, float y, float z, float u, float v) {
    return render::DrawVertex{x, y, z, 0xFFFFFFFFu, u, v};
}

// The fraction above the floor: what a texture offset adds once it is wrapped.
float wrapped(float offset) { return offset - std::floor(offset); }

}  // namespace

Rain::Handle Rain::create() {
    Handle rain(new Rain());
    makeRainMaterial(rain->materials[0]);
    makeRainMaterial(rain->materials[1]);
    return rain;
}

void Rain::destroy(Rain* rain) { delete rain; }

void Rain::build(Rain* rain, float base, float height, float radius, float deltaRadius, int count, int segments,
                 gl::Texture* rainTexture, gl::Texture* splash) {
    if (!rain) {
        return;
    }
    // Segments past what one cylinder can hold are bounded first, so 2n + 2 cannot overflow;
    // such a cylinder does not fit and none is drawn.
    const int asked = std::max(segments, 1);
    // At the cap of 32766 segments a cylinder needs 65534 vertices, two more than the 65532 left
    // beside the ground, so the fit below comes out as 0.
    const int n = std::min(asked, kMaxSegments);
    const int perCylinder = 2 * n + 2;
    count = std::max(count, 0);
    // Whole cylinders that fit once the ground's four vertices are set aside: 32 segments take 66
    // vertices, and 65532 / 66 gives 992.
    const int64_t fit = (kMaxVertices - kGroundVertices) / perCylinder;
    if (count > fit) {
        logWarn("rain: {} cylinders of {} segments pass 16-bit indices, drawing {}", count, asked, fit);
        count = static_cast<int>(fit);
    }
    rain->count = count;
    rain->verticesPerCylinder = perCylinder;
    rain->radius = radius;

    std::vector<render::DrawVertex>& out = rain->baseVertices;
    out.clear();
    for (int i = 0; i < count; ++i) {
        const float r = radius + static_cast<float>(i) * deltaRadius;
        // Vertices go in bottom and top pairs, the order a strip needs. The pair at angle 0 comes
        // first and j = n returns to it with u = 100, so the seam has two pairs in one place and
        // the texture does not run backwards across the last segment.
        out.push_back(whiteVertex(r, base, 0.0f, 0.0f, 15.0f));
        out.push_back(whiteVertex(r, base + height, 0.0f, 0.0f, 0.0f));
        for (int j = 1; j <= n; ++j) {
            const float a = static_cast<float>(j) * 2.0f * kPi / static_cast<float>(n);
            const float u = static_cast<float>(j) * 100.0f / static_cast<float>(n);
            const float x = std::cos(a) * r;
            const float z = -std::sin(a) * r;
            out.push_back(whiteVertex(x, base, z, u, 15.0f));
            out.push_back(whiteVertex(x, base + height, z, u, 0.0f));
        }
    }
    const float e = 2.5f * radius;
    out.push_back(whiteVertex(-e, base, -e, 0.0f, 0.0f));
    out.push_back(whiteVertex(-e, base, e, 0.0f, 15.0f));
    out.push_back(whiteVertex(e, base, -e, 15.0f, 0.0f));
    out.push_back(whiteVertex(e, base, e, 15.0f, 15.0f));
    rain->vertices = out;

    std::vector<uint16_t> list(static_cast<size_t>(perCylinder));
    rain->cylinderIndices.clear();
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < perCylinder; ++k) {
            // The count was cut to fit, so the cast loses nothing. A separate strip per cylinder
            // keeps triangles from joining one cylinder to the next.
            list[k] = static_cast<uint16_t>(perCylinder * i + k);
        }
        appendStrip(rain->cylinderIndices, list.data(), perCylinder);
    }
    const int b = perCylinder * count;
    const uint16_t ground[4] = {static_cast<uint16_t>(b), static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                static_cast<uint16_t>(b + 3)};
    rain->groundIndices.clear();
    appendStrip(rain->groundIndices, ground, 4);

    rain->materials[0].texture = rainTexture;
    // A build puts the same image in the three frames, so distinct splash textures must be set
    // after it.
    std::fill(rain->splashTextures, rain->splashTextures + 3, splash);
    rain->built = true;
}

void Rain::setSplashTextures(Rain* rain, gl::Texture* first, gl::Texture* second, gl::Texture* third) {
    if (rain) {
        rain->splashTextures[0] = first;
        rain->splashTextures[1] = second;
        rain->splashTextures[2] = third;
    }
}

void Rain::setSpeed(Rain* rain, float speed) {
    if (rain) {
        rain->speed = speed;
    }
}

void Rain::update(Rain* rain, float time, const Vec3& camera) {
    if (!rain) {
        return;
    }
    // Only x and z follow the camera; the rain keeps the heights it was built with.
    rain->transform = Mat4();
    rain->transform[12] = camera.x;
    rain->transform[14] = camera.z;
    // Taken from the total time, not accumulated, so a new speed acts as if it had applied from
    // time zero. A falling v moves the image down, since v is 0 at the top: speed 2 at 0.3 seconds
    // gives -0.6, which wraps to 0.4.
    rain->scroll = -rain->speed * time;
    // The three splash textures cycle once every 1 / speed seconds.
    rain->splashFrame = static_cast<int32_t>(std::fmod(rain->speed * time * 3.0f, 3.0f)) + 1;
    if (rain->radius != 0.0f) {
        // 15 repeats over the ground's width of 5 radii: moving by that much keeps it in place.
        const float width = rain->radius * 2.0f * 2.5f;
        // With radius 2 the quad is 10 wide, so a camera step of 1 along x adds 1.5 repeats to u.
        rain->groundU += (camera.x - rain->lastCamera.x) * 15.0f / width;
        rain->groundV += (camera.z - rain->lastCamera.z) * 15.0f / width;
    }
    // Stored even when nothing is built, so the next update measures only the movement since this
    // one.
    rain->lastCamera = camera;
    if (!rain->built) {
        return;
    }
    const size_t cylinderVertices = static_cast<size_t>(rain->count) * rain->verticesPerCylinder;
    const float v = wrapped(rain->scroll);
    const float groundU = wrapped(rain->groundU);
    const float groundV = wrapped(rain->groundV);
    for (size_t i = 0; i < rain->baseVertices.size(); ++i) {
        // Starting from the base vertex keeps offsets from piling up in the mesh over successive
        // updates.
        render::DrawVertex vertex = rain->baseVertices[i];
        if (i < cylinderVertices) {
            vertex.v += v;
        } else {
            vertex.u += groundU;
            vertex.v += groundV;
        }
        rain->vertices[i] = vertex;
    }
}

void Rain::draw(Rain* rain, render::RenderWorld& world) {
    if (!rain || !rain->built || rain->vertices.empty()) {
        return;
    }
    // A negative speed or time makes the frame number fall below 1, so it is clamped before it
    // indexes the array.
    rain->materials[1].texture = rain->splashTextures[std::clamp(rain->splashFrame, 1, 3) - 1];
    auto record = [&](const scene::Material& material, const std::vector<uint16_t>& indices) {
        // The record holds pointers to the material, vertices and indices, so the rain must not be
        // rebuilt, updated or destroyed while the record is in use.
        render::DrawRecord r;
        r.material = &material;
        r.vertices = rain->vertices.data();
        r.vertexCount = static_cast<int32_t>(rain->vertices.size());
        r.indices = indices.data();
        r.indexCount = static_cast<int32_t>(indices.size());
        r.world = rain->transform;
        r.pass = 2;
        r.alphaScale = 1.0f;
        r.order = 3;
        r.depthOverride = -1.0f;
        world.drawRecords.push_back(r);
    };
    if (!rain->cylinderIndices.empty()) {
        record(rain->materials[0], rain->cylinderIndices);
    }
    record(rain->materials[1], rain->groundIndices);
}

}  // namespace vexa::fx
