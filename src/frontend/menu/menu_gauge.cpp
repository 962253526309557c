/*
 * Draws the gauges beside the option rows from one shared three-node model. load either keeps a
 * complete model or leaves none, in which case submit draws nothing. For each row submit turns a
 * text height into a world position, places body, dial and needle there, and has tint recolour
 * every mesh instance according to the row's highlight.
 */
#include "frontend/menu/menu_gauge.h"

#include "core/assets/assets.h"
#include "core/assets/shared_files.h"
#include "core/base/log.h"
#include "core/math/mat4.h"
#include "frontend/material_overrides.h"
#include "models/model_data.h"
#include "render/render_records.h"
#include "state/game_context.h"

#include <cmath>

namespace vexa::frontend {
namespace {

// The menu camera without lift: its eye and axes, half of its vertical field of view.
const Vec3 kEye{0.0f, 1.5f, -4.5f};
// Forward and up are unit vectors at right angles, tilted about 4.4 degrees downwards; the
// camera's right is the world's x axis.
const Vec3 kForward{0.0f, -0.0775436f, 0.996989f};
const Vec3 kUp{0.0f, 0.996989f, 0.0775436f};
// About 22.5 degrees in radians, so the full vertical view is 45.
constexpr float kHalfFov = 0.3926875f;
constexpr uint8_t kPaneKind = 6;  // cut out of the pane quads by the pipeline's pane mask

}  // namespace

// Builds the ray through the pixel and follows it until its depth is z. Both axes divide by 240,
// half the frame height, so pixels are square. At (320, 240) a and b are 0 and the ray is
// kForward; z + 4.5 is the depth to cover from the eye. z must differ from a depth the ray runs
// parallel to.
Vec3 menuScreenPoint(float x, float y, float z) {
    const float t = std::tan(kHalfFov);
    const float a = (x - 320.0f) / 240.0f * t;
    const float b = (1.0f - y / 240.0f) * t;
    const Vec3 d{a + kForward.x, b * kUp.y + kForward.y, b * kUp.z + kForward.z};
    const float s = (z + 4.5f) / d.z;
    return {kEye.x + s * d.x, kEye.y + s * d.y, z};
}

MenuGauge::MenuGauge() = default;
MenuGauge::~MenuGauge() = default;

void MenuGauge::load(GameContext& context) {
    // The old model goes first, so each early return below leaves the menu without a gauge.
    model.reset();
    drawer.setModel(nullptr);
    const std::filesystem::path path = context.assets->modelPath("x", "menu_gauge.x");
    if (!assetExists(path)) {
        return;
    }
    auto loaded = std::make_unique<scene::Model>();
    if (!loaded->load(path, *context.textures)) {
        return;
    }
    drawer.setModel(loaded.get());
    body = loaded->findNode("body");
    dial = loaded->findNode("dial");
    needle = loaded->findNode("needle");
    if (body < 0 || dial < 0 || needle < 0) {
        logWarn("menu: menu_gauge has no body, dial or needle");
        // loaded is destroyed on return, so the drawer must give up its pointer here.
        drawer.setModel(nullptr);
        return;
    }
    // Moving the unique_ptr leaves the model at the same address, so the drawer's pointer stays
    // valid.
    model = std::move(loaded);
}

void MenuGauge::tint(render::MeshInstance& instance, bool isBody, float h, int tag,
                     MaterialOverrides& overrides) const {
    // Works on the material that overrides returns for this tag, so that rows lit differently
    // don't share one colour. From highlight 0 to 1 the diffuse goes from 0.8 to 1, the body's
    // emissive from 0.12 to 0.2 and that of dial and needle from 0.24 to 0.55.
    scene::Material* material = overrides.get(instance.material, tag);
    const float diffuse = 0.19999999f * h + 0.8f;
    const float emissive = isBody ? (0.4f * h + 0.6f) * 0.2f : 0.31f * h + 0.24f;
    for (int c = 0; c < 3; ++c) {
        material->diffuse[c] = diffuse;
        material->emissive[c] = emissive;
    }
    material->diffuse[3] = 1.0f;
    material->emissive[3] = 1.0f;
    instance.material = material;
    instance.kind = kPaneKind;
}

void MenuGauge::submit(render::RenderWorld& world, const std::vector<GaugeRow>& rows,
                       MaterialOverrides& overrides) const {
    if (!model) {
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const GaugeRow& row = rows[i];
        const int tag = 200 + int(i);
        const Vec3 p = menuScreenPoint(525.0f, row.y - 8.5f, -1.2286f);
        Mat4 m;
        m[12] = p.x;
        m[13] = p.y;
        m[14] = -1.14f;
        const auto each = [&](int node, render::MeshInstance& instance) {
            tint(instance, node == body, row.highlight, tag, overrides);
        };
        drawer.submit(world, body, m, each);
        drawer.submit(world, dial, m, each);
        // 4.712389 is three quarters of a turn: a value of 0.5 turns the needle by 135 degrees, 1
        // by 270.
        drawer.submit(world, needle, m * Mat4::rotation({0, 0, 1}, row.value * 4.712389f), each);
    }
}

}  // namespace vexa::frontend
