// Power-ups: the step (taken items leave, labels grow, spin, rise and go) and the draw.
#include "gameplay/objects/power_ups.h"

#include "gameplay/objects/bound_model.h"
#include "gameplay/objects/node_submit.h"
#include "models/model_data.h"
#include "render/render_world.h"

#include <algorithm>

namespace vexa::gameplay {

namespace {

// Written over the kind of each mesh instance that an untaken item adds in draw; taken items and
// labels do not get it.
constexpr uint8_t kHighlightMode = 7;

// Elements 12 to 14 hold the translation, so this replaces the position and leaves rotation and
// scale alone.
void setTranslation(Mat4& m, const Vec3& t) {
    m.m[12] = t.x, m.m[13] = t.y, m.m[14] = t.z;
}

Mat4 uniformScale(float s) {
    Mat4 m;
    m.m[0] = m.m[5] = m.m[10] = s;
    return m;
}

// Turns and grows the label about its own centre: the matrix is moved to the origin, changed
// there, then put back at label.pos. The rise is made in label.pos between the two moves, so
// position and matrix stay in step. Without the first move the rotation would swing the label
// round the world origin.
void stepLabel(PowerUpItem& label, float t, float k) {
    Mat4& m = label.transform;
    setTranslation(m, {m.m[12] - label.pos.x, m.m[13] - label.pos.y, m.m[14] - label.pos.z});
    label.spinRate += 0.0005f * k;
    m = Mat4::rotation({0, 1, 0}, label.spinRate * k) * m;
    // Growth compounds for the first second, at 2.5 percent a step when k is 1. From 1 to 2
    // seconds the label only spins, and after 2 it rises at twice the first speed.
    if (t < 1.0f) {
        m = uniformScale(1.0f + 0.025f * k) * m;
        label.pos.y += 0.025f * k;
    }
    if (t > 2.0f) {
        label.pos.y += 0.05f * k;
    }
    setTranslation(m, {m.m[12] + label.pos.x, m.m[13] + label.pos.y, m.m[14] + label.pos.z});
}

float labelAlpha(const PowerUpItem& label) {
    // A points label stays at half opacity for the first second, a heart at full. Both then fall
    // from 1 to 0 between 1 and 2.5 seconds: at 1.75 the result is 1 - 0.75 / 1.5 = 0.5.
    const float a = label.time < 1.0f ? (label.type == 5 ? 1.0f : 0.5f) : 1.0f - (label.time - 1.0f) / 1.5f;
    return std::clamp(a, 0.0f, 1.0f);
}

}  // namespace

void PowerUps::update(float dt, float k) {
    for (size_t i = 0; i < items.size(); ++i) {
        PowerUpItem& item = items[i];
        if (!item.taken) {
            continue;
        }
        item.time += dt;
        if (item.time > 0.5f) {
            // The last item fills the gap, so the order of the list is not kept. The break leaves
            // the items behind this place unaged for this step.
            item = items.back();  // at most one leaves a step
            items.pop_back();
            break;
        }
    }
    for (size_t i = 0; i < labels.size();) {
        PowerUpItem& label = labels[i];
        const float t = label.time + dt;
        label.time = t;
        if (t >= 2.5f) {
            label = labels.back();  // the moved label is handled next
            labels.pop_back();
            continue;
        }
        stepLabel(label, t, k);
        ++i;
    }
}

void PowerUps::draw(render::RenderWorld& out) {
    drawMaterials.clear();
    if (!model) {
        return;
    }
    const BoundModel drawn(*model, binding);
    for (const PowerUpItem& item : items) {
        const int node = drawn.node(itemNodes[item.type]);
        const Mat4 matrix = drawn.matrix(itemNodes[item.type], item.transform);
        if (item.taken) {
            // Opacity reaches 0 at 0.5 seconds, the age past which update drops the item: at 0.25
            // it is 0.5.
            drawMaterials.push_back(nodeMaterial(drawn.model, node, 1.0f - 2.0f * item.time));
            submitNode(out, drawn.model, node, matrix, &drawMaterials.back(), true, 1.0f);
            continue;
        }
        // The count before the submit marks where this item's instances begin, so only those are
        // given the highlight kind.
        const size_t first = out.meshInstances.size();
        submitNode(out, drawn.model, node, matrix, nullptr, false, 1.0f);
        for (size_t i = first; i < out.meshInstances.size(); ++i) {
            out.meshInstances[i].kind = kHighlightMode;
        }
        const float kind = item.type < 5 ? 1.0f : 2.0f;
        out.pickupPoints.push_back({item.pos.x, item.pos.y, item.pos.z, -1.0f, kind});
    }
    const bool bound = drawn.bound && boundLabels;
    for (const PowerUpItem& label : labels) {
        const bool life = label.type == 5;
        scene::Material m = life ? (bound ? boundLifeLabel : lifeLabel) : (bound ? boundPointsLabel : pointsLabel);
        // The opacity goes into the top byte over a white colour: 0.5 gives 127, so the factor is
        // 0x7FFFFFFF.
        m.textureFactor = (uint32_t(labelAlpha(label) * 255.0f) << 24) | 0xFFFFFFu;
        drawMaterials.push_back(m);
        const int node = drawn.node(labelNodes[label.type]);
        submitNode(out, drawn.model, node, drawn.matrix(labelNodes[label.type], label.transform),
                   &drawMaterials.back(), true, 1.0f);
    }
}

}  // namespace vexa::gameplay
