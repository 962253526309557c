// A player's marker standing in the stage's world over its hero's column: a camera-facing sprite
// from the power-up sheet and, with a mask, a shade quad just behind it.
#include "frontend/hero_selection.h"
#include "frontend/menu/menu_gauge.h"
#include "frontend/menu/menu_state.h"
#include "gl/texture.h"
#include "gl/texture_cache.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::frontend {
namespace {

// Two triangles sharing the edge from corner 1 to 3, for corners listed top left, bottom left,
// bottom right, top right.
constexpr uint16_t kShadeIndices[6] = {0, 3, 1, 1, 3, 2};

uint32_t byteOf(float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Vec3 axpy(const Vec3& p, const Vec3& a, float s) { return p + a * s; }

void fillShadeMaterial(scene::Material& m) {
    m.name = "menu.marker_shade";
    m.lighting = false;
    m.fog = false;
    m.blend = 2;
    m.colorOp = 0;
    m.alphaSource = 3;
}

void drawShade(MenuState& menu, render::RenderWorld& world, int player, const Vec3& c, float h, float g, float l) {
    SelectionScene& scene = menu.selection;
    const MarkerLook& look = scene.marker;
    // The constant settings are filled in once. Texture and factor are written on each call into
    // the one material that all players' records point to, so the players must be drawn with the
    // same alpha within a frame.
    if (!scene.shadeReady) {
        fillShadeMaterial(scene.shadeMaterial);
        scene.shadeReady = true;
    }
    scene.shadeMaterial.texture = look.maskTexture;
    scene.shadeMaterial.textureFactor = (byteOf(look.shade * l) << 24) | 0x00FFFFFFu;
    const Mat4& v = world.view;
    // The rows of the view rotation are the camera's axes in world space, which make the quad face
    // the camera. The 0.02 along f sets it behind the sprite, out of its plane.
    const Vec3 r{v[0], v[4], v[8]}, u{v[1], v[5], v[9]}, f{v[2], v[6], v[10]};
    const Vec3 centre = axpy(c, f, 0.02f);
    const float hw = h * look.grow, hh = g * look.grow;
    const float width = float(std::max(look.maskTexture->width, 1));
    const float height = float(std::max(look.maskTexture->height, 1));
    // One quarter of the mask per player, inset by the pad: player 1 with 2 texels on a width of
    // 256 spans 0.2578 to 0.4922.
    const float uL = 0.25f * float(player) + look.maskPad / width, uR = 0.25f * float(player + 1) - look.maskPad / width;
    const float vT = look.maskPad / height, vB = 1.0f - look.maskPad / height;
    const Vec3 corners[4] = {axpy(axpy(centre, r, -hw), u, hh), axpy(axpy(centre, r, -hw), u, -hh),
                             axpy(axpy(centre, r, hw), u, -hh), axpy(axpy(centre, r, hw), u, hh)};
    const float us[4] = {uL, uL, uR, uR}, vs[4] = {vT, vB, vB, vT};
    // The record stores this pointer and not the vertices, so each player needs a buffer of its
    // own that lives on in the scene.
    render::DrawVertex* out = scene.shadeVertices[player];
    for (int k = 0; k < 4; ++k) out[k] = {corners[k].x, corners[k].y, corners[k].z, 0xFF000000u, us[k], vs[k]};
    render::DrawRecord record;
    record.material = &scene.shadeMaterial;
    record.vertices = out;
    record.vertexCount = 4;
    record.indices = kShadeIndices;
    record.indexCount = 6;
    record.pass = 2;
    record.viewCentre[0] = centre.x;
    record.viewCentre[1] = centre.y;
    record.viewCentre[2] = centre.z;
    world.drawRecords.push_back(record);
}

void drawSprite(MenuState& menu, render::RenderWorld& world, int player, const Vec3& c, float h, float g,
                uint32_t grey) {
    fx::SpriteSet* set = menu.selection.markerSprites[player].get();
    fx::SpriteSet::clear(set);
    // Cells start every 44 texels and are 43 wide, which leaves a gap between neighbours: player 2
    // spans 88 to 131 of 256.
    const float uL = 44.0f * float(player) / 256.0f, uR = (44.0f * float(player) + 43.0f) / 256.0f;
    const float vT = 172.0f / 256.0f, vB = 211.0f / 256.0f;
    fx::SpriteFrame frame;
    frame.vertices[0] = {-h, g, 0.0f, grey, uL, vT};
    frame.vertices[1] = {-h, -g, 0.0f, grey, uL, vB};
    frame.vertices[2] = {h, -g, 0.0f, grey, uR, vB};
    frame.vertices[3] = {h, g, 0.0f, grey, uR, vT};
    frame.texture = menu.selection.markerTexture;
    fx::SpriteSet::addKey(set, 0.0f, frame);
    fx::SpriteSet::setTime(set, 0.0f, c);
    fx::SpriteSet::draw(set, world);
}

}  // namespace

void drawSelectionMarker(MenuState& menu, GameContext& context, int player, float drop, float alpha) {
    SelectionScene& scene = menu.selection;
    if (!scene.markerLookedUp) {
        // Set before the lookup, so a missing texture is not asked for again each frame.
        scene.markerLookedUp = true;
        scene.markerTexture = context.textures != nullptr ? context.textures->get("Powups.bmp") : nullptr;
    }
    if (scene.markerTexture == nullptr) return;
    render::RenderWorld& world = *context.renderWorld;
    const float d = drop + 50.0f + scene.marker.drop;
    // Two points 76 pixels apart on the 640 x 480 frame give the size in menu units: g is half the
    // height and h half the width of 80 pixels, the size drawFlatMarker uses.
    const Vec3 top = menuScreenPoint(320.0f, d - 38.0f, 0.0f), bottom = menuScreenPoint(320.0f, d + 38.0f, 0.0f);
    const float g = (top - bottom).length() / 2.0f;
    const float h = g * 40.0f / 38.0f;
    const float x = float(menu.heroChoice[player] + 1) * 1.0112f - 2.528f;
    const Vec3 c = scene.placement.transformPoint({x, menuScreenPoint(320.0f, d, 0.0f).y, 0.0f});
    const float l = std::clamp(alpha, 0.0f, 1.0f);
    // The sprite fades by darkening: its alpha byte stays full, and the default tint gives a grey
    // of 143 when l is 1.
    const uint32_t level = byteOf(scene.marker.tint * l);
    const uint32_t grey = 0xFF000000u | (level << 16) | (level << 8) | level;
    if (scene.marker.shade > 0.0f && scene.marker.maskTexture != nullptr) drawShade(menu, world, player, c, h, g, l);
    drawSprite(menu, world, player, c, h, g, grey);
}

}  // namespace vexa::frontend
