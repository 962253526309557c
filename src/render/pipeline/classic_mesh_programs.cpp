/*
 * Builds variants of one mesh shader on demand and caches them in a fixed array. A requested case
 * is first normalised, so that requests differing only in switches without effect share a build,
 * then turned into an array index. The slot found there is returned if built, refused if it failed
 * before, and otherwise compiled with the case as defines and its uniform locations looked up.
 */
#include "render/pipeline/classic_mesh_programs.h"

#include "render/pipeline/classic_mesh_shader.h"
#include "render/pipeline/shader_sources.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vexa::render {
namespace {

// The names must match the shader's spelling. A uniform that a variant does not use, such as
// uAlphaRef without the alpha test, yields -1, which GL ignores when it is set.
ClassicMeshUniforms lookUp(gl::Program& p) {
    ClassicMeshUniforms u;
    u.view = p.uniform("uView");
    u.proj = p.uniform("uProj");
    u.cameraPos = p.uniform("uCameraPos");
    u.globalAmbient = p.uniform("uGlobalAmbient");
    u.fogColor = p.uniform("uFogColor");
    u.fogRange = p.uniform("uFogRange");
    u.tex0 = p.uniform("uTex0");
    u.lightType = p.uniform("uLightType");
    u.lightDiffuse = p.uniform("uLightDiffuse");
    u.lightSpecular = p.uniform("uLightSpecular");
    u.lightAmbient = p.uniform("uLightAmbient");
    u.lightPos = p.uniform("uLightPos");
    u.lightDir = p.uniform("uLightDir");
    u.lightAtt = p.uniform("uLightAtt");
    u.lightSpot = p.uniform("uLightSpot");
    u.world = p.uniform("uWorld");
    u.bones = p.uniform("uBones");
    u.boneLimit = p.uniform("uBoneLimit");
    u.hasColor = p.uniform("uHasColor");
    u.hasNormal = p.uniform("uHasNormal");
    u.lighting = p.uniform("uLighting");
    u.specularEnable = p.uniform("uSpecularEnable");
    u.matDiffuse = p.uniform("uMatDiffuse");
    u.matAmbient = p.uniform("uMatAmbient");
    u.matSpecular = p.uniform("uMatSpecular");
    u.matEmissive = p.uniform("uMatEmissive");
    u.matPower = p.uniform("uMatPower");
    u.colorOp = p.uniform("uColorOp");
    u.alphaSource = p.uniform("uAlphaSource");
    u.textureFactor = p.uniform("uTextureFactor");
    u.alphaRef = p.uniform("uAlphaRef");
    u.alphaScale = p.uniform("uAlphaScale");
    u.fogEnable = p.uniform("uFogEnable");
    return u;
}

}  // namespace

ClassicMeshCase ClassicMeshPrograms::normalised(const ClassicMeshCase& c) {
    ClassicMeshCase n = c;
    n.lightCount = std::clamp(c.lightCount, 0, kMaxLights);
    n.spotLights = c.spotLights && n.lightCount > 0;  // without lights there is no spot light to leave out
    n.alphaWeighted = c.alphaWeighted && c.textureAlpha;
    return n;
}

// Mixed-radix number of the case, 0 to 1151. It needs a normalised case, since a light count above
// 8 would run into another case's slot. Unskinned, two lights with a spot and no sphere map is
// vertex case 10; colour, alpha and alpha test without the weighted filter is pixel case 13;
// together 10 * 16 + 13 = 173.
size_t ClassicMeshPrograms::index(const ClassicMeshCase& c) {
    const size_t vertexCase =
        ((size_t(c.skinned) * (kMaxLights + 1) + size_t(c.lightCount)) * 2 + size_t(c.spotLights)) * 2 +
        size_t(c.sphereMap);
    const size_t pixelCase = ((size_t(c.textureColor) * 2 + size_t(c.textureAlpha)) * 2 + size_t(c.alphaWeighted)) * 2 +
                             size_t(c.alphaTest);
    return vertexCase * 16 + pixelCase;
}

bool ClassicMeshPrograms::build() {
    // The values are positional, in the order of ClassicMeshCase's fields.
    return get({true, kMaxLights, true, true, true, true, true, true}) != nullptr;
}

int ClassicMeshPrograms::builtCount() const {
    return int(std::count_if(programs.begin(), programs.end(), [](const ClassicMeshProgram& p) { return p.built; }));
}

ClassicMeshProgram* ClassicMeshPrograms::get(const ClassicMeshCase& wanted) {
    const ClassicMeshCase c = normalised(wanted);
    ClassicMeshProgram& p = programs[index(c)];
    // A failed case returns null from here on without compiling again.
    if (p.built || p.failed) {
        return p.built ? &p : nullptr;
    }
    // The filter's source goes first because the fragment shader calls its function, which GLSL
    // wants declared before use.
    const std::string fragment = std::string(kTextureAlphaWeightedSource) + kClassicMeshFragmentSource;
    const auto define = [](const char* name, int value) { return std::string(name) + " " + std::to_string(value); };
    const std::vector<std::string> defines = {
        define("SKINNED", c.skinned),          define("LIGHT_COUNT", c.lightCount),
        define("SPOT_LIGHTS", c.spotLights),   define("SPHERE_MAP", c.sphereMap),
        define("TEXTURE_COLOR", c.textureColor), define("TEXTURE_ALPHA", c.textureAlpha),
        define("ALPHA_WEIGHTED", c.alphaWeighted), define("ALPHA_TEST", c.alphaTest)};
    if (!p.program.build("classic.mesh", kClassicMeshVertexSource, fragment, defines)) {
        p.failed = true;
        return nullptr;
    }
    p.at = lookUp(p.program);
    // Marks the new program as holding no scene values yet.
    p.sceneStamp = 0;
    p.built = true;
    return &p;
}

}  // namespace vexa::render
