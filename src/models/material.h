// Material: the 200-byte surface record shared by model primitives and effects.
#pragma once

#include <cstdint>
#include <string>

namespace vexa::gl {
class Texture;
}

namespace vexa::scene {

struct Material {
    Material() = default;
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;
    // The two strings move (the source's become empty); everything else is copied.
    Material(Material&& other) noexcept;
    Material& operator=(Material&& other) noexcept;

    // Sets technique and the render state its name stands for (names compared exactly);
    // transparentByName turns a still opaque material into an alpha-tested one.
    void applyTechnique(const std::string& technique, bool transparentByName);

    std::string name;                       // the material's name in the model file
    float diffuse[4] = {1, 1, 1, 1};        // RGBA
    float ambient[4] = {1, 1, 1, 1};        // RGBA
    float specular[4] = {0, 0, 0, 0};       // RGBA
    float emissive[4] = {0, 0, 0, 0};       // RGBA
    float power = 0.0f;                     // specular exponent
    gl::Texture* texture = nullptr;         // texture unit 0, owned by the texture cache
    gl::Texture* detailTexture = nullptr;   // texture unit 1, the second (detail) texture
    std::string technique;                  // the technique whose rules set the render state
    uint32_t textureFactor = 0xFFFFFFFF;    // ARGB
    bool lighting = true;                   // vertex lighting on
    bool fog = true;                        // fog applies
    bool specularEnable = false;            // specular highlight added
    bool twoSided = false;                  // culling off
    bool depthWrite = true;                 // depth buffer written
    uint8_t blend = 0;                      // 0 opaque, 1 alpha-tested, 2 alpha, 3 additive, 4 alpha-weighted additive
    uint8_t colorOp = 0;                    // 0 texture x diffuse, 1 texture, 2 diffuse
    uint8_t alphaSource = 1;                // 0 texture, 1 diffuse, 2 texture factor, 3 texture x factor
    float alphaRef = 8.0f / 255.0f;         // alpha-test threshold
    bool alphaTest = false;                 // alpha test also in blended modes
    bool sphereMap = false;                 // texture coordinates from the view-space normal
    bool prelit = false;                    // carried along; not read by the classic pipeline
    bool ownTexture = false;                // keeps its texture when a skin texture replaces the model's
    Material* source = nullptr;             // the model material a derived copy was made from
    uint8_t spare1[8] = {};                 // carried along, unused
    float spare2 = 1.0f;                    // carried along, unused
    uint32_t spare3 = 0;                    // carried along, unused
};

static_assert(sizeof(Material) == 200, "the material record is 200 bytes");

}  // namespace vexa::scene
