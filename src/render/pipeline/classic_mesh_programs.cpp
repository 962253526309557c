#include "render/pipeline/classic_mesh_programs.h"

#include "render/pipeline/classic_mesh_shader.h"
#include "render/pipeline/shader_sources.h"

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
    u.alphaWeighted = p.uniform("uAlphaWeighted");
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

size_t ClassicMeshPrograms::index(bool skinned, int lightCount, bool spotLights, bool sphereMap) {
    const bool spot = spotLights && lightCount > 0;
    return ((size_t(skinned) * (kMaxLights + 1) + size_t(lightCount)) * 2 + size_t(spot)) * 2 + size_t(sphereMap);
}

bool ClassicMeshPrograms::build() {
    const std::string fragment = std::string(kTextureAlphaWeightedSource) + kClassicMeshFragmentSource;
    for (int skinned = 0; skinned < 2; ++skinned) {
        for (int lights = 0; lights <= kMaxLights; ++lights) {
            // Without lights there is no spot light to leave out.
            for (int spot = 0; spot < (lights > 0 ? 2 : 1); ++spot) {
                for (int sphere = 0; sphere < 2; ++sphere) {
                    ClassicMeshProgram& p = programs[index(skinned, lights, spot, sphere)];
                    const std::vector<std::string> defines = {
                        "SKINNED " + std::to_string(skinned), "LIGHT_COUNT " + std::to_string(lights),
                        "SPOT_LIGHTS " + std::to_string(spot), "SPHERE_MAP " + std::to_string(sphere)};
                    if (!p.program.build("classic.mesh", kClassicMeshVertexSource, fragment, defines)) {
                        return false;
                    }
                    p.at = lookUp(p.program);
                    p.sceneStamp = 0;
                }
            }
        }
    }
    return true;
}

ClassicMeshProgram& ClassicMeshPrograms::get(bool skinned, int lightCount, bool spotLights, bool sphereMap) {
    return programs[index(skinned, lightCount, spotLights, sphereMap)];
}

}  // namespace vexa::render
