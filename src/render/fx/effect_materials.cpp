#include "render/fx/effect_materials.h"

namespace vexa::fx {
namespace {

// One row of the effect looks: what each maker changes from the base.
struct EffectLook {
    const char* name;
    const char* technique;
    bool depthWrite;
    uint8_t blend;        // 0 none, 2 source alpha, 3 additive
    uint8_t colorOp;      // 0 texture x diffuse, 2 diffuse only
    uint8_t alphaSource;  // 0 texture, 1 diffuse
    bool alphaTest;
    bool fog;
};

constexpr EffectLook kBoxShadow{"fx.box_shadow", "KOVR_1L", true, 0, 2, 1, false, false};
constexpr EffectLook kParticles{"fx.particles_additive", "", false, 3, 0, 1, false, false};
constexpr EffectLook kRain{"fx.rain", "KOVR_1LTAtx", false, 2, 0, 0, true, false};
constexpr EffectLook kSkydome{"fx.skydome", "", false, 0, 0, 1, false, true};
constexpr EffectLook kSprite{"fx.sprite_additive", "KOVR_1LTSpt", false, 3, 0, 1, false, false};

// The render state is written directly: the technique name is only recorded, its rules are
// not applied.
void makeLook(scene::Material& material, const EffectLook& look) {
    scene::Material made;
    makeMaterial(made, look.name);
    made.technique = look.technique;
    made.depthWrite = look.depthWrite;
    made.blend = look.blend;
    made.colorOp = look.colorOp;
    made.alphaSource = look.alphaSource;
    made.alphaTest = look.alphaTest;
    made.fog = look.fog;
    material = std::move(made);
}

}  // namespace

void makeMaterial(scene::Material& material, const std::string& name) {
    // Built aside and moved in, so a failing string copy leaves the caller's record whole.
    scene::Material made;
    made.name = name;
    made.lighting = false;
    made.fog = false;
    made.specularEnable = false;
    made.twoSided = false;
    made.depthWrite = true;
    made.blend = 0;
    made.colorOp = 0;
    made.alphaSource = 1;
    made.alphaRef = 8.0f / 255.0f;
    made.alphaTest = false;
    made.sphereMap = false;
    made.prelit = false;
    made.ownTexture = false;
    material = std::move(made);
}

void makeBoxShadowMaterial(scene::Material& material) { makeLook(material, kBoxShadow); }
void makeParticlesMaterial(scene::Material& material) { makeLook(material, kParticles); }
void makeRainMaterial(scene::Material& material) { makeLook(material, kRain); }
void makeSkydomeMaterial(scene::Material& material) { makeLook(material, kSkydome); }
void makeSpriteMaterial(scene::Material& material) { makeLook(material, kSprite); }

}  // namespace vexa::fx
