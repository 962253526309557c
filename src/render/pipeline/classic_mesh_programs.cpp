#include "render/pipeline/classic_mesh_programs.h"

#include "render/pipeline/classic_mesh_shader.h"
#include "render/pipeline/shader_sources.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vexa::render {
namespace {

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
    u.useTexture = p.uniform("uUseTexture");
    u.colorOp = p.uniform("uColorOp");
    u.alphaSource = p.uniform("uAlphaSource");
    u.textureFactor = p.uniform("uTextureFactor");
    u.alphaTest = p.uniform("uAlphaTest");
    u.alphaRef = p.uniform("uAlphaRef");
    u.alphaScale = p.uniform("uAlphaScale");
    u.fogEnable = p.uniform("uFogEnable");
    return u;
}

}  // namespace

size_t ClassicMeshPrograms::index(bool skinned, int lightCount, bool spotLights, bool sphereMap, bool alphaWeighted) {
    const bool spot = spotLights && lightCount > 0;
    const size_t vertexCase =
        ((size_t(skinned) * (kMaxLights + 1) + size_t(lightCount)) * 2 + size_t(spot)) * 2 + size_t(sphereMap);
    return vertexCase * 2 + size_t(alphaWeighted);
}

bool ClassicMeshPrograms::build() {
    return ensure(true, kMaxLights, true, true, true) != nullptr;
}

ClassicMeshProgram* ClassicMeshPrograms::get(bool skinned, int lightCount, bool spotLights, bool sphereMap,
                                             bool alphaWeighted) {
    ClassicMeshProgram& p = programs[index(skinned, lightCount, spotLights, sphereMap, alphaWeighted)];
    return p.built ? &p : ensure(skinned, lightCount, spotLights, sphereMap, alphaWeighted);
}

int ClassicMeshPrograms::builtCount() const {
    return int(std::count_if(programs.begin(), programs.end(), [](const ClassicMeshProgram& p) { return p.built; }));
}

ClassicMeshProgram* ClassicMeshPrograms::ensure(bool skinned, int lightCount, bool spotLights, bool sphereMap,
                                                bool alphaWeighted) {
    const bool spot = spotLights && lightCount > 0;  // without lights there is no spot light to leave out
    ClassicMeshProgram& p = programs[index(skinned, lightCount, spot, sphereMap, alphaWeighted)];
    if (p.built || p.failed) {
        return p.built ? &p : nullptr;
    }
    const std::string fragment = std::string(kTextureAlphaWeightedSource) + kClassicMeshFragmentSource;
    const std::vector<std::string> defines = {
        "SKINNED " + std::to_string(int(skinned)), "LIGHT_COUNT " + std::to_string(lightCount),
        "SPOT_LIGHTS " + std::to_string(int(spot)), "SPHERE_MAP " + std::to_string(int(sphereMap)),
        "ALPHA_WEIGHTED " + std::to_string(int(alphaWeighted))};
    if (!p.program.build("classic.mesh", kClassicMeshVertexSource, fragment, defines)) {
        p.failed = true;
        return nullptr;
    }
    p.at = lookUp(p.program);
    p.sceneStamp = 0;
    p.built = true;
    return &p;
}

}  // namespace vexa::render
