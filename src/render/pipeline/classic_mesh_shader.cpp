#include "render/pipeline/classic_mesh_shader.h"

namespace vexa::render {

// Built once per case with SKINNED (0 or 1), LIGHT_COUNT (0 to 8), SPOT_LIGHTS (0 or 1: whether
// a light may be a spot light), SPHERE_MAP (0 or 1) and ALPHA_WEIGHTED (0 or 1: the texture's
// alpha-weighted filter in place of the ordinary one) defined. A software renderer runs both sides
// of a branch on a uniform, so the spot cone, with its power, and the alpha-weighted filter's four
// fetches are only built where they count.
const char* const kClassicMeshVertexSource = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in uint aJoint;

uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProj;
uniform mat4 uBones[64];
uniform int uBoneLimit;      // highest bone index the instance owns
uniform bool uLighting;
uniform bool uHasColor;
uniform bool uHasNormal;
uniform bool uSpecularEnable;
uniform vec3 uCameraPos;
uniform vec3 uGlobalAmbient;
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatSpecular;
uniform vec4 uMatEmissive;
uniform float uMatPower;
uniform int uLightType[8];
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightSpecular[8];
uniform vec4 uLightAmbient[8];
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec4 uLightAtt[8];   // a0, a1, a2, range
uniform vec3 uLightSpot[8];  // cos(theta / 2), cos(phi / 2), falloff

out vec4 vDiffuse;
out vec3 vSpecular;
out vec2 vUv;
out float vEyeDepth;

void main() {
#if SKINNED
    // Rigid skinning: one bone per vertex, the dominant joint, kept inside the instance's bones.
    mat4 world = uBones[min(aJoint, uint(uBoneLimit))];
#else
    mat4 world = uWorld;
#endif
    vec4 worldPos = world * vec4(aPosition, 1.0);
    vec3 normal = normalize(mat3(world) * aNormal);
    vec4 eyePos = uView * worldPos;
    gl_Position = uProj * eyePos;
    vEyeDepth = eyePos.z;
#if SPHERE_MAP
    vUv = normalize(mat3(uView) * normal).xy;
#else
    vUv = aUv;
#endif

    if (!uLighting || !uHasNormal) {
        vDiffuse = uHasColor ? aColor : vec4(1.0);
        vSpecular = vec3(0.0);
        return;
    }
    vec3 ambient = uGlobalAmbient * uMatAmbient.rgb;
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    vec3 toEye = normalize(uCameraPos - worldPos.xyz);
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        vec3 toLight;
        float attenuation = 1.0;
        if (uLightType[i] == 3) {
            toLight = normalize(-uLightDir[i]);
        } else {
            vec3 d = uLightPos[i] - worldPos.xyz;
            float distance = length(d);
            if (distance > uLightAtt[i].w) {
                continue;
            }
            toLight = d / max(distance, 1e-6);
            attenuation = 1.0 / max(uLightAtt[i].x + uLightAtt[i].y * distance + uLightAtt[i].z * distance * distance, 1e-6);
#if SPOT_LIGHTS
            if (uLightType[i] == 2) {
                float rho = dot(normalize(-uLightDir[i]), toLight);
                float cosInner = uLightSpot[i].x;
                float cosOuter = uLightSpot[i].y;
                float factor;
                if (rho > cosInner) {
                    factor = 1.0;
                } else if (rho <= cosOuter) {
                    factor = 0.0;
                } else {
                    factor = pow((rho - cosOuter) / max(cosInner - cosOuter, 1e-6), uLightSpot[i].z);
                }
                attenuation *= factor;
            }
#endif
        }
        ambient += uLightAmbient[i].rgb * uMatAmbient.rgb * attenuation;
        float nDotL = max(dot(normal, toLight), 0.0);
        diffuse += uLightDiffuse[i].rgb * uMatDiffuse.rgb * nDotL * attenuation;
        if (uSpecularEnable && nDotL > 0.0 && uMatPower > 0.0) {
            vec3 halfway = normalize(toLight + toEye);
            specular += uLightSpecular[i].rgb * uMatSpecular.rgb * pow(max(dot(normal, halfway), 0.0), uMatPower) * attenuation;
        }
    }
    vDiffuse = vec4(clamp(uMatEmissive.rgb + ambient + diffuse, 0.0, 1.0), uMatDiffuse.a);
    vSpecular = clamp(specular, 0.0, 1.0);
}
)";

const char* const kClassicMeshFragmentSource = R"(
uniform sampler2D uTex0;
uniform bool uUseTexture;
uniform int uColorOp;
uniform int uAlphaSource;
uniform vec4 uTextureFactor;
uniform bool uAlphaTest;
uniform float uAlphaRef;
uniform float uAlphaScale;
uniform bool uFogEnable;
uniform vec3 uFogColor;
uniform vec2 uFogRange;

in vec4 vDiffuse;
in vec3 vSpecular;
in vec2 vUv;
in float vEyeDepth;

out vec4 fragColor;

void main() {
    vec4 texel = vec4(1.0);
    if (uUseTexture) {
#if ALPHA_WEIGHTED
        texel = textureAlphaWeighted(uTex0, vUv);
#else
        texel = texture(uTex0, vUv);
#endif
    }
    vec3 color = uColorOp == 0 ? texel.rgb * vDiffuse.rgb : (uColorOp == 1 ? texel.rgb : vDiffuse.rgb);
    float alpha;
    if (uAlphaSource == 0) {
        alpha = texel.a;
    } else if (uAlphaSource == 1) {
        alpha = vDiffuse.a;
    } else if (uAlphaSource == 2) {
        alpha = uTextureFactor.a;
    } else {
        alpha = texel.a * uTextureFactor.a;
    }
    alpha *= uAlphaScale;
    if (uAlphaTest && alpha < uAlphaRef) {
        discard;
    }
    color += vSpecular;
    if (uFogEnable) {
        float f = clamp((uFogRange.y - vEyeDepth) / max(uFogRange.y - uFogRange.x, 1e-6), 0.0, 1.0);
        color = uFogColor * (1.0 - f) + color * f;
    }
    fragColor = vec4(color, alpha);
}
)";

}  // namespace vexa::render
