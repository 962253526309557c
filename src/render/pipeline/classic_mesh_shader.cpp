#include "render/pipeline/classic_mesh_shader.h"

namespace vexa::render {

// Built once per case with SKINNED (0 or 1), LIGHT_COUNT (0 to 8), SPOT_LIGHTS (0 or 1: whether
// a light may be a spot light), SPHERE_MAP (0 or 1), TEXTURE_COLOR and TEXTURE_ALPHA (0 or 1:
// whether the pixel takes the texture's colour, its alpha), ALPHA_WEIGHTED (0 or 1: the
// texture's alpha-weighted filter in place of the ordinary one) and ALPHA_TEST (0 or 1) defined. A software renderer runs
// both sides of a branch on a uniform, so the spot cone, with its power, the texture's fetches
// and the alpha-weighted filter's four are only built where they count; a pixel stage that may
// discard has its depth written after it runs, so only an alpha-tested case can. It also reads each
// uniform of the pixel stage per pixel, so what a material chooses once per draw (the colour
// operation, the alpha source and scale, the fog switch and range) is settled per vertex: the
// pixel multiplies its texel by vDiffuse (white where the colour is the texture's alone) and fogs
// by vFog.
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
uniform int uColorOp;
uniform int uAlphaSource;
uniform vec4 uTextureFactor;
uniform float uAlphaScale;
uniform bool uFogEnable;
uniform vec2 uFogRange;      // start, end

out vec4 vDiffuse;           // rgb: what the texel's colour is multiplied by; a: by its alpha
out vec3 vSpecular;
out vec2 vUv;
out float vFog;              // the fog's weight of the pixel's own colour, before clamping

// The material's choices, one value each for the whole draw: vDiffuse from the lit (or vertex)
// colour, and the fog weight, which is linear in the eye depth and so interpolates as the depth
// does; 2 (clamped to 1 for every pixel) without fog.
void finish(vec4 diffuse, float eyeDepth) {
    vDiffuse.rgb = uColorOp == 1 ? vec3(1.0) : diffuse.rgb;
    float alpha = uAlphaSource == 1 ? diffuse.a : (uAlphaSource == 0 ? 1.0 : uTextureFactor.a);
    vDiffuse.a = alpha * uAlphaScale;
    vFog = uFogEnable ? (uFogRange.y - eyeDepth) / max(uFogRange.y - uFogRange.x, 1e-6) : 2.0;
}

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
#if SPHERE_MAP
    vUv = normalize(mat3(uView) * normal).xy;
#else
    vUv = aUv;
#endif

    if (!uLighting || !uHasNormal) {
        finish(uHasColor ? aColor : vec4(1.0), eyePos.z);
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
    finish(vec4(clamp(uMatEmissive.rgb + ambient + diffuse, 0.0, 1.0), uMatDiffuse.a), eyePos.z);
    vSpecular = clamp(specular, 0.0, 1.0);
}
)";

const char* const kClassicMeshFragmentSource = R"(
uniform sampler2D uTex0;
uniform float uAlphaRef;
uniform vec3 uFogColor;

in vec4 vDiffuse;
in vec3 vSpecular;
in vec2 vUv;
in float vFog;

out vec4 fragColor;

void main() {
#if ALPHA_WEIGHTED
    vec4 texel = textureAlphaWeighted(uTex0, vUv);
#elif TEXTURE_COLOR || TEXTURE_ALPHA
    vec4 texel = texture(uTex0, vUv);
#else
    vec4 texel = vec4(1.0);
#endif
#if !TEXTURE_COLOR
    texel.rgb = vec3(1.0);
#endif
#if !TEXTURE_ALPHA
    texel.a = 1.0;
#endif
    vec3 color = texel.rgb * vDiffuse.rgb;
    float alpha = texel.a * vDiffuse.a;
#if ALPHA_TEST
    if (alpha < uAlphaRef) {
        discard;
    }
#endif
    color += vSpecular;
    float f = clamp(vFog, 0.0, 1.0);
    color = uFogColor * (1.0 - f) + color * f;
    fragColor = vec4(color, alpha);
}
)";

}  // namespace vexa::render
