/*
 * Holds GLSL text that is joined in front of a fragment shader's own source.
 */
#include "render/pipeline/shader_sources.h"

namespace vexa::render {

// An opaque red texel blended halfway with a transparent black one stays full red at alpha 0.5,
// instead of darkening. texelFetch ignores the sampler's wrap, so repeating is done by hand: at
// size 4, texel -1 becomes 3 and its neighbour 4 becomes 0. Near-zero alpha takes the plain
// average to avoid dividing by zero.
const char* const kTextureAlphaWeightedSource = R"(
vec4 textureAlphaWeighted(sampler2D tex, vec2 uv) {
    ivec2 size = textureSize(tex, 0);
    vec2 p = uv * vec2(size) - 0.5;
    vec2 f = fract(p);
    ivec2 i = ivec2(floor(p));
    // Floor modulo: GLSL leaves % of negative numbers undefined.
    ivec2 i0 = i - size * ivec2(floor(vec2(i) / vec2(size)));
    ivec2 i1 = i0 + 1;
    i1 -= size * ivec2(greaterThanEqual(i1, size));
    vec4 t00 = texelFetch(tex, ivec2(i0.x, i0.y), 0);
    vec4 t10 = texelFetch(tex, ivec2(i1.x, i0.y), 0);
    vec4 t01 = texelFetch(tex, ivec2(i0.x, i1.y), 0);
    vec4 t11 = texelFetch(tex, ivec2(i1.x, i1.y), 0);
    float w00 = (1.0 - f.x) * (1.0 - f.y);
    float w10 = f.x * (1.0 - f.y);
    float w01 = (1.0 - f.x) * f.y;
    float w11 = f.x * f.y;
    float alpha = t00.a * w00 + t10.a * w10 + t01.a * w01 + t11.a * w11;
    vec3 color;
    if (alpha > 1e-5) {
        color = (t00.rgb * t00.a * w00 + t10.rgb * t10.a * w10 + t01.rgb * t01.a * w01 + t11.rgb * t11.a * w11) / alpha;
    } else {
        color = t00.rgb * w00 + t10.rgb * w10 + t01.rgb * w01 + t11.rgb * w11;
    }
    return vec4(color, alpha);
}
)";

}  // namespace vexa::render
