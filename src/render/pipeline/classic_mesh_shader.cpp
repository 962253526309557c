#include "render/pipeline/classic_mesh_shader.h"

namespace vexa::render {

// Built once per case with SKINNED (0 or 1), LIGHT_COUNT (0 to 8), SPOT_LIGHTS (0 or 1: whether
// a light may be a spot light), SPHERE_MAP (0 or 1), TEXTURE_COLOR and TEXTURE_ALPHA (0 or 1:
// whether the pixel takes the texture's colour, its alpha), ALPHA_WEIGHTED (0 or 1: the texture's
// alpha-weighted filter in place of the ordinary one) and ALPHA_TEST (0 or 1) defined.
//
// A software renderer runs both sides of a branch on a uniform, and reads a uniform used inside a
// branch, or anywhere in the pixel stage, lane by lane. So the spot cone, with its power, the
// texture's fetches and the alpha-weighted filter's four are only built where they count; only an
// alpha-tested case may discard (a pixel stage that may has its depth written after it runs); what
// a material chooses once per draw (the colour operation, the alpha source and scale, the fog
// switch and range) is settled per vertex, the pixel multiplying its texel by vDiffuse (white
// where the colour is the texture's alone) and fogging by vFog towards vFogColor; and the vertex
// stage chooses values where it would branch.
const char* const kClassicMeshVertexSource = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in uint aJoint;

uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProj;
uniform mat4x3 uBones[64];  // the bones' top three rows: a bone matrix is affine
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
uniform vec3 uFogColor;

out vec4 vDiffuse;           // rgb: what the texel's colour is multiplied by; a: by its alpha
out vec3 vSpecular;
out vec2 vUv;
out float vFog;              // the fog's weight of the pixel's own colour, before clamping
flat out vec3 vFogColor;     // uFogColor, handed on: a flat input costs the pixel less than a uniform

// The material's choices, one value each for the whole draw: vDiffuse from the lit (or vertex)
// colour, and the fog weight, which is linear in the eye depth and so interpolates as the depth
// does; 2 (clamped to 1 for every pixel) without fog.
void finish(vec4 diffuse, float eyeDepth) {
    vDiffuse.rgb = uColorOp == 1 ? vec3(1.0) : diffuse.rgb;
    float alpha = uAlphaSource == 1 ? diffuse.a : (uAlphaSource == 0 ? 1.0 : uTextureFactor.a);
    vDiffuse.a = alpha * uAlphaScale;
    vFog = uFogEnable ? (uFogRange.y - eyeDepth) / max(uFogRange.y - uFogRange.x, 1e-6) : 2.0;
    vFogColor = uFogColor;
}

void main() {
#if SKINNED
    // Rigid skinning: one bone per vertex, the dominant joint, kept inside the instance's bones.
    // Its matrix is read lane by lane, so the bottom row, always 0 0 0 1, is not sent.
    mat4 world = mat4(uBones[min(aJoint, uint(uBoneLimit))]);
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

    // The lit colour is worked out for every vertex and chosen at the end; each light adds its
    // colours times a weight that is zero where it does not reach or shine. The light directions
    // arrive normalised.
    vec3 ambient = vec3(0.0);
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    vec3 toEye = normalize(uCameraPos - worldPos.xyz);
    bool shiny = uSpecularEnable && uMatPower > 0.0;
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        bool directional = uLightType[i] == 3;
        vec3 d = uLightPos[i] - worldPos.xyz;
        float squared = dot(d, d);
        float inverse = inversesqrt(max(squared, 1e-12));
        float distance = squared * inverse;
        bool reaches = directional || !(distance > uLightAtt[i].w);
        vec3 toLight = directional ? -uLightDir[i] : d * inverse;
        float attenuation = 1.0 / max(uLightAtt[i].x + uLightAtt[i].y * distance + uLightAtt[i].z * squared, 1e-6);
#if SPOT_LIGHTS
        float rho = dot(-uLightDir[i], toLight);
        float cosInner = uLightSpot[i].x;
        float cosOuter = uLightSpot[i].y;
        float cone = rho > cosInner ? 1.0
                   : (rho <= cosOuter ? 0.0 : pow((rho - cosOuter) / max(cosInner - cosOuter, 1e-6), uLightSpot[i].z));
        attenuation = uLightType[i] == 2 ? attenuation * cone : attenuation;
#endif
        float weight = reaches ? (directional ? 1.0 : attenuation) : 0.0;
        float nDotL = max(dot(normal, toLight), 0.0);
        vec3 halfway = normalize(toLight + toEye);
        float shine = pow(max(dot(normal, halfway), 0.0), uMatPower);
        ambient += uLightAmbient[i].rgb * weight;
        diffuse += uLightDiffuse[i].rgb * (nDotL * weight);
        specular += uLightSpecular[i].rgb * (shiny && nDotL > 0.0 ? shine * weight : 0.0);
    }
    bool lit = uLighting && uHasNormal;
    vec3 litColor = uMatEmissive.rgb + (uGlobalAmbient + ambient) * uMatAmbient.rgb + diffuse * uMatDiffuse.rgb;
    finish(lit ? vec4(clamp(litColor, 0.0, 1.0), uMatDiffuse.a) : (uHasColor ? aColor : vec4(1.0)), eyePos.z);
    vSpecular = lit ? clamp(specular * uMatSpecular.rgb, 0.0, 1.0) : vec3(0.0);
}
)";

const char* const kClassicMeshFragmentSource = R"(
uniform sampler2D uTex0;
uniform float uAlphaRef;

in vec4 vDiffuse;
in vec3 vSpecular;
in vec2 vUv;
in float vFog;
flat in vec3 vFogColor;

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
    color = vFogColor * (1.0 - f) + color * f;
    fragColor = vec4(color, alpha);
}
)";

}  // namespace vexa::render
