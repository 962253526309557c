// The hints' records: loading, placing, blinking and releasing signs and arrows.
#include "gameplay/objects/stage_hints.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "gameplay/objects/node_submit.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// Besides the look, the two periods decide when a hint can end: update tests the duration only on
// a blink tick, so a sign given 0.5 s goes at the tick near 0.6 s.
constexpr float kSignBlink = 0.2f;   // seconds between a sign's blink ticks
constexpr float kArrowBlink = 0.3f;  // and an arrow's
constexpr float kFadeRate = 2.0f;    // steady arrows fade in and out over 0.5 s
const char* const kArrowTechnique = "KOVR_1LTAtx";

// A sprite frame's cell of Powups.bmp: its corners in the sprite's plane and in texels of 256.
struct FrameCell {
    float x0, x1, y0, y1;
    float u0, u1, v0, v1;
};

// Indexed by sign kind, after addSign clamps it to 0 to 6, so the order of the rows is part of the
// contract. Row 0 also supplies the picture corners for drawGoPanel.
constexpr FrameCell kFrameCells[7] = {
    {-0.5f, 0.5f, -0.35f, 0.35f, 131, 206, 66, 96},  // GO
    {-0.5f, 0.5f, -0.5f, 0.5f, 0, 78, 87, 165},       // action signs
    {-1.0f, 1.0f, -1.0f, 1.0f, 81, 144, 97, 171},
    {-0.5f, 0.5f, -0.5f, 0.5f, 0, 43, 172, 211},      // the players' marks
    {-0.5f, 0.5f, -0.5f, 0.5f, 44, 87, 172, 211},
    {-0.5f, 0.5f, -0.5f, 0.5f, 88, 131, 172, 211},
    {-0.5f, 0.5f, -0.5f, 0.5f, 132, 175, 172, 211},
};

// (left, top), (left, bottom), (right, bottom), (right, top); the top takes the smaller v.
fx::SpriteFrame makeFrame(const FrameCell& c, gl::Texture* texture) {
    // Vertex 0 is the left top and vertex 2 the right bottom. drawGoPanel takes its texture
    // rectangle from those two, so the corner order must stay. Texels become fractions of 256: the
    // GO cell's left edge is 131 / 256, about 0.512.
    fx::SpriteFrame f;
    const float xs[4] = {c.x0, c.x0, c.x1, c.x1};
    const float ys[4] = {c.y1, c.y0, c.y0, c.y1};
    const float us[4] = {c.u0, c.u0, c.u1, c.u1};
    const float vs[4] = {c.v0, c.v1, c.v1, c.v0};
    for (int i = 0; i < 4; ++i) {
        f.vertices[i] = {xs[i], ys[i], 0.0f, 0xFF8F8F8Fu, us[i] / 256.0f, vs[i] / 256.0f};
    }
    f.texture = texture;
    return f;
}

scene::Material arrowMaterial(const scene::Model& model, int node) {
    scene::Material m = nodeMaterial(model, node, 1.0f);
    m.technique = kArrowTechnique;
    return m;
}

}  // namespace

StageHints::StageHints() {
    // The sprites are made once and live as long as the hints; load leaves them alone and addSign
    // clears a slot's sprite before using it again.
    for (fx::SpriteSet::Handle& sprite : signSprites) {
        sprite = fx::SpriteSet::create();
    }
}

StageHints::~StageHints() = default;

// Frames, slots and switches are set before the first return, so signs work even when the arrow
// model fails to load. Calling it again drops every hint in place.
bool StageHints::load(GameContext& context) {
    gl::Texture* picture = context.textures ? context.textures->get("Powups.bmp") : nullptr;
    for (int i = 0; i < 7; ++i) {
        frames[i] = makeFrame(kFrameCells[i], picture);
    }
    for (Sign& s : signs) {
        s = Sign{};
    }
    for (Arrow& a : arrows) {
        a = Arrow{};
    }
    nextSign = 0;
    nextArrow = 0;
    releaseClock = -1.0f;
    goClock = 0.0f;
    untilCheckpoint = context.gameplayChanges.hintsUntilCheckpoint;
    steadyArrows = context.gameplayChanges.steadyGuideArrows;
    goOnScreen = context.gameplayChanges.goOnScreen;
    goPanel = goSign = goGlow = nullptr;
    if (goOnScreen && context.textures) {
        goPanel = context.textures->get("menu_ui.png");
        goSign = context.textures->get("go_sign.png");
        goGlow = context.textures->get("go_sign_glow.png");
    }
    // Dropped ahead of the early returns: after a failed load draw finds no model and stops before
    // the arrows.
    arrowModel.reset();
    if (!context.assets || !context.textures) {
        return false;
    }
    auto model = std::make_unique<scene::Model>();
    if (!model->load(context.assets->modelPath("x", "arrows.x"), *context.textures)) {
        return false;
    }
    arrowModel = std::move(model);
    binding.bind(context.assets, context.textures, context.settings, *arrowModel, "arrows.x");
    const char* const names[3] = {"arrow1", "arrow2", "arrow3"};
    for (int k = 0; k < 3; ++k) {
        const int node = arrowModel->findNode(names[k]);
        arrowNodes[k] = node;
        arrowBase[k] = scene::modelNodeRestMatrix(*arrowModel, node);
        arrowMaterials[k] = arrowMaterial(*arrowModel, node);
        // An arrow whose node has no counterpart in the bound model gets no material here; draw
        // makes the same test on the map and skips that arrow.
        if (node >= 0 && size_t(node) < binding.nodeMap.size() && binding.nodeMap[size_t(node)] >= 0 && binding.model) {
            arrowMaterials2001[k] = arrowMaterial(*binding.model, binding.nodeMap[size_t(node)]);
        }
    }
    return true;
}

int StageHints::addSign(int kind, const Vec3& p, float seconds) {
    // With the GO sign on the screen, kind 2 becomes kind 0, so draw counts it as a GO sign and
    // draws no sprite for it.
    if (goOnScreen && kind == 2) {
        kind = 0;
    }
    const int slot = nextSign;
    Sign& s = signs[slot];
    // The values follow the declaration order of Sign's members, so moving a member there means
    // changing this line too. Kinds from 3 up are never held for a checkpoint and end by their
    // duration.
    s = Sign{kind, seconds, 0.0f, 0.0f, true, true, p, untilCheckpoint && kind >= 0 && kind <= 2};
    fx::SpriteSet* sprite = signSprites[slot].get();
    fx::SpriteSet::clear(sprite);
    // Only the frame choice is clamped. The stored kind stays as given, and update, draw and
    // release test that one.
    fx::SpriteSet::addKey(sprite, 0.0f, frames[std::clamp(kind, 0, 6)]);
    fx::SpriteSet::setActive(sprite, true);
    fx::SpriteSet::setTime(sprite, 0.0f, p);
    nextSign = (nextSign + 1) % kSlots;
    return slot;
}

void StageHints::moveSign(int slot, const Vec3& p) {
    // A slot number alone identifies the sign: after ten more addSign calls it belongs to a newer
    // one, which this would then move.
    if (slot < 0 || slot >= kSlots || !signs[slot].active) {
        return;
    }
    signs[slot].position = p;
    fx::SpriteSet::setTime(signSprites[slot].get(), 0.0f, p);
}

void StageHints::addArrow(int kind, const Vec3& p, float yaw, float seconds, float up, float up2) {
    Arrow& a = arrows[nextArrow];
    a = Arrow{};
    a.kind = std::clamp(kind, 0, 2);
    // The fraction is dropped, so 2.9 becomes 2 and anything from 0 up to 1 becomes 0, which ends
    // an unheld arrow at its first blink tick.
    a.duration = std::trunc(seconds);
    a.active = true;
    a.visible = true;
    a.heldUntilCheckpoint = untilCheckpoint;
    // Steady arrows start clear and update raises them to full; blinking ones keep 1 throughout,
    // as update changes alpha for steady arrows only.
    a.alpha = steadyArrows ? 0.0f : 1.0f;
    a.world = Mat4::rotation({0, 0, 1}, up2) * Mat4::rotation({1, 0, 0}, up) * Mat4::rotation({0, 1, 0}, yaw) *
              arrowBase[a.kind];
    // Added to the translation after the product, so the three turns do not swing p around the
    // origin and any offset already in the product is kept.
    a.world.m[12] += p.x;
    a.world.m[13] += p.y;
    a.world.m[14] += p.z;
    nextArrow = (nextArrow + 1) % kSlots;
}

void StageHints::update(float dt) {
    const bool goUp = goOnScreen && std::any_of(std::begin(signs), std::end(signs),
                                                [](const Sign& s) { return s.active && s.kind == 0; });
    // Runs while at least one GO sign is active and returns to 0 with none, so the next one plays
    // its entrance again. A second GO sign placed meanwhile shares the running clock.
    goClock = goUp ? goClock + dt : 0.0f;
    for (int i = 0; i < kSlots; ++i) {
        Sign& s = signs[i];
        if (!s.active) {
            continue;
        }
        s.elapsed += dt;
        s.blink += dt;
        if (s.blink < kSignBlink) {
            continue;
        }
        // Set to zero rather than reduced by the period, so the excess is lost: with steps of 0.15
        // s the tick comes at 0.3 s and counting starts afresh.
        s.blink = 0.0f;
        if (s.elapsed >= s.duration && !s.untilCheckpoint) {
            s.active = false;  // the sprite keeps its last look but is no longer drawn
        } else {
            s.visible = !s.visible;
            fx::SpriteSet::setActive(signSprites[i].get(), s.visible);
        }
    }
    for (Arrow& a : arrows) {
        if (!a.active) {
            continue;
        }
        if (steadyArrows) {
            // A fading arrow is still active, so draw shows it and release counts it. At 2 per
            // second, one at alpha 0.4 needs 0.2 s more to go.
            if (a.fading) {
                a.alpha -= kFadeRate * dt;
                if (a.alpha <= 0.0f) {
                    a.fading = false;
                    a.active = false;
                    continue;
                }
            } else {
                a.alpha = std::min(1.0f, a.alpha + kFadeRate * dt);
            }
        }
        a.elapsed += dt;
        a.blink += dt;
        if (a.blink < kArrowBlink) {
            continue;
        }
        a.blink = 0.0f;
        if (a.elapsed >= a.duration && !a.heldUntilCheckpoint) {
            // Expiry only starts the fade of a steady arrow, and the alpha branch above
            // deactivates it later; a blinking arrow ends here at once.
            a.fading = steadyArrows;
            a.active = steadyArrows;
        } else {
            a.visible = steadyArrows || !a.visible;
        }
    }
    if (releaseClock >= 0.0f) {
        releaseClock += dt;
        // Waits for every arrow, including those added after the checkpoint. The clock serves this
        // log line alone.
        if (std::none_of(std::begin(arrows), std::end(arrows), [](const Arrow& a) { return a.active; })) {
            logInfo("stage hints: the arrows let go at the checkpoint gone {:.2f} s after it", releaseClock);
            releaseClock = -1.0f;
        }
    }
}

void StageHints::release(int checkpoint) {
    int arrowCount = 0;
    int signCount = 0;
    float longest = 0.0f;
    // Counted before the loops below change anything, so the log reports the hints as they stood
    // at the checkpoint. Signs of kind 3 and up are left out.
    for (const Arrow& a : arrows) {
        if (a.active) {
            ++arrowCount;
            longest = std::max(longest, a.elapsed);
        }
    }
    for (const Sign& s : signs) {
        if (s.active && s.kind >= 0 && s.kind <= 2) {
            ++signCount;
            longest = std::max(longest, s.elapsed);
        }
    }
    if (untilCheckpoint) {
        for (Arrow& a : arrows) {
            if (!a.heldUntilCheckpoint) {
                continue;
            }
            a.heldUntilCheckpoint = false;
            if (checkpoint >= 0) {
                releaseClock = 0.0f;
            } else {
                a.fading = steadyArrows;
                a.active = a.active && steadyArrows;
            }
        }
        for (Sign& s : signs) {
            if (!s.untilCheckpoint) {
                continue;
            }
            s.untilCheckpoint = false;
            if (checkpoint >= 0) {
                // A released sign runs its whole duration from now: one given 3 s and held for 20
                // s blinks for about 3 s more.
                s.elapsed = 0.0f;
            } else {
                s.active = false;
            }
        }
    }
    if (arrowCount + signCount > 0) {
        // Without holding, release changes no hint and only logs, hence the empty ending.
        const char* how = !untilCheckpoint ? "" : checkpoint >= 0 ? " released" : " stopped";
        logInfo("stage hints: checkpoint {} reached, {} arrow(s) and {} sign(s) blinking for {:.1f} s{}", checkpoint,
                arrowCount, signCount, longest, how);
    }
}

void StageHints::endArrows() {
    for (Arrow& a : arrows) {
        if (a.active) {
            // An arrow of 5 s has 3 s left after this, and an unheld one of 2 s or less ends at
            // its next blink tick. Held arrows stay until release.
            a.elapsed = 2.0f;
        }
    }
}

void StageHints::clearSigns() {
    // Clearing active is enough, since update and draw skip inactive signs; the sprites keep their
    // keys until addSign reuses the slot.
    for (Sign& s : signs) {
        s.active = false;
    }
    nextSign = 0;
}

}  // namespace vexa::gameplay
