#pragma once
// Shader bodies of the 3D renderer (the #version line is added for ES 3.0 or GL 3.3).

namespace sky::shaders {

// The mesh shaders, built once for each combination of features in use (MeshFeature in
// GraphicsQuality.h): SKY_SHADOWS for what the sun's shadows can fall on (the rest, far away or
// with no caster near, skips the shadow map entirely), SKY_FOG for distance fog. A feature is a
// #define here and a bit there: the renderer draws each object with the bits it needs and the
// quality level allows.
//
// The meshes are flat shaded, so everything but shadow and fog is the same across a triangle:
// the light is worked out per vertex and handed on flat; only the shadow lookup and the fog
// vary per pixel (fewer varyings to set up and interpolate). Fog goes by depth along the view:
// a linear function of the position, so its interpolated value is exact and the pixels only
// clamp it.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aEmissive;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uNormalBias;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform vec2 uFog;  // start, 1 / (end - start)
#ifdef SKY_FOG
out float vFog;
#endif
#ifdef SKY_SHADOWS
out vec3 vLight;
#endif
flat out vec4 vBase;  // ambient-lit colour and emissive; alpha
flat out vec4 vSun;   // colour lit by the sun when unshadowed (0 on faces turned from it)
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Normals go through the cofactor matrix (the inverse transpose up to scale), which stays
    // right under non-uniform scale; a mirrored model flips it back.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float handedness = dot(m[0], cross(m[1], m[2])) < 0.0 ? -1.0 : 1.0;
    vec3 n = normalize(cofactor * aNormal * handedness);
    float facing = max(dot(n, -uSunDirection), 0.0);
    vec3 sky = uAmbient * (0.8 + 0.2 * n.y);
#ifdef SKY_FOG
    vFog = (dot(world.xyz - uCameraPosition, uCameraForward) - uFog.x) * uFog.y;
#endif
    vBase = vec4(aColor.rgb * sky + aEmissive.rgb, aColor.a);
    vSun = vec4(aColor.rgb * uSunColor * facing, 0.0);
#ifdef SKY_SHADOWS
    // The light's projection is orthographic: w stays 1. The matrix maps into the map's
    // texture space (0 to 1).
    vLight = (uLightViewProjection * vec4(world.xyz + n * uNormalBias, 1.0)).xyz;
#endif
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
#ifdef SKY_FOG
in float vFog;
#endif
#ifdef SKY_SHADOWS
in vec3 vLight;
#endif
flat in vec4 vBase;
flat in vec4 vSun;
uniform vec3 uFogColor;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;
#ifdef SKY_SHADOWS
// One comparison: with the map's linear filter (Soft) it weighs the four texels around the
// point, a soft edge a texel wide; with nearest filtering (Hard) it is a plain test. No test
// for being outside the map, and no branch for faces turned from the sun (their sunlight is 0
// anyway): a software rasteriser pays for a branch on every pixel. Outside the map a lookup
// clamps to its border, which is kept lit; beyond its far end the depth clamps to the end.
float SunVisibility() { return texture(uShadowMap, vec3(vLight.xy, min(vLight.z, 1.0))); }
#endif
void main() {
    // Lit by the sky, and by the sun where it reaches.
#ifdef SKY_SHADOWS
    float visible = SunVisibility();
#else
    float visible = 1.0;
#endif
    vec3 color = vBase.rgb + vSun.rgb * mix(1.0 - uShadowStrength, 1.0, visible);
#ifdef SKY_FOG
    color = mix(color, uFogColor, clamp(vFog, 0.0, 1.0));
#endif
    fragColor = vec4(color, vBase.a);
}
)";

inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
}
)";

// Depth only: the shadow map has no colour to write.
inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

// The sky is a dome of directions around the camera with its colour worked out per vertex:
// the gradient and the sun's wide glow change slowly enough across it, so the pixels only
// interpolate. It lies on the far plane and is drawn after the opaque meshes, so only pixels
// that nothing covers run it; it spans only the sky above the horizon (see BuildDome).
inline constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec3 aDirection;
uniform mat4 uViewRotationProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
out vec3 vColor;
void main() {
    vec3 dir = normalize(aDirection);
    vec3 color = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(max(dir.y, 0.0), 0.6))
                              : mix(uHorizon, uGround, pow(max(-dir.y, 0.0), 0.4));
    float s = max(dot(dir, -uSunDirection), 0.0);
    float s2 = s * s, s4 = s2 * s2;
    vColor = color + uSunColor * (s4 * s4 * s4 * 0.12);
    gl_Position = (uViewRotationProjection * vec4(dir, 1.0)).xyww;
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sun's disc: a small quad of directions around the sun, added over the dome.
inline constexpr const char* kSunVertex = R"(
uniform mat4 uViewRotationProjection;
uniform vec3 uSunDirection;
uniform float uHalfSize;
out vec3 vDirection;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    vec3 centre = -uSunDirection;
    vec3 side = normalize(cross(abs(centre.y) > 0.99 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0), centre));
    vec3 up = cross(centre, side);
    vDirection = centre + (side * corner.x + up * corner.y) * uHalfSize;
    gl_Position = (uViewRotationProjection * vec4(vDirection, 1.0)).xyww;
}
)";

// sun^600 by squaring: far cheaper than pow on a software rasteriser.
inline constexpr const char* kSunFragment = R"(
in vec3 vDirection;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    float s = max(dot(normalize(vDirection), -uSunDirection), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16, s64 = s32 * s32;
    float s128 = s64 * s64, s256 = s128 * s128, s512 = s256 * s256;
    fragColor = vec4(uSunColor * (s512 * s64 * s16 * s8 * 0.8), 1.0);
}
)";

// Particles: one instance per particle, its quad's corners made from the vertex number. Shapes
// (ParticleShape): 0 glow, 1 puff, 2 streak, 3 chunk, 4 bolt.
inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec4 aCentreWidth;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec4 aAxisLength;
layout(location = 3) in vec2 aShapeSeed;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPosition;
out vec2 vUv;
out vec4 vColor;
out vec2 vShapeSeed;
const vec2 kCorners[6] = vec2[6](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(0.5, 0.5),
                                 vec2(-0.5, -0.5), vec2(0.5, 0.5), vec2(-0.5, 0.5));
void main() {
    vec2 corner = kCorners[gl_VertexID];
    vec3 centre = aCentreWidth.xyz;
    vec3 side = uCameraRight;
    vec3 up = uCameraUp;
    vColor = aColor;
    if (dot(aAxisLength.xyz, aAxisLength.xyz) > 0.0) {
        // A streak lies along its axis and turns about it to face the eye.
        up = aAxisLength.xyz;
        vec3 across = cross(up, uCameraPosition - centre);
        float l = length(across);
        side = l > 1e-4 ? across / l : uCameraRight;
        // Drops right at the lens would smear over the screen.
        vColor.a *= clamp((distance(centre, uCameraPosition) - 1.0) * 0.5, 0.0, 1.0);
    }
    vec3 world = centre + side * corner.x * aCentreWidth.w + up * corner.y * aAxisLength.w;
    vUv = corner + 0.5;
    vShapeSeed = aShapeSeed;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vShapeSeed;
out vec4 fragColor;
void main() {
    vec2 p = vUv * 2.0 - 1.0;
    int shape = int(vShapeSeed.x + 0.5);
    float seed = vShapeSeed.y;
    vec3 rgb = vColor.rgb;
    float a;
    if (shape == 2) {
        a = (1.0 - abs(p.x)) * (1.0 - p.y * p.y);
    } else if (shape == 4) {
        float x = abs(p.x);
        float core = smoothstep(0.3, 0.0, x);
        a = (1.0 - x) * 0.4 + core;
        rgb = mix(rgb, vec3(1.0), core);
    } else {
        // Each particle turned its own way, with a lumpy edge of its own.
        float angle = seed * 6.2831853;
        vec2 q = mat2(cos(angle), sin(angle), -sin(angle), cos(angle)) * p;
        float lump = 0.14 * sin(q.x * 5.0 + seed * 17.0) * sin(q.y * 4.0 - seed * 11.0);
        float d = length(p);
        if (shape == 3) {
            vec2 k = abs(q);
            float edge = max(k.x * 0.85 + k.y * 0.55, k.y) + lump;
            a = 1.0 - smoothstep(0.58, 0.64, edge);
            rgb *= 0.8 + 0.35 * p.y;
        } else if (shape == 1) {
            float edge = 0.92 + lump;
            a = smoothstep(edge, edge * 0.3, d);
            // Lit from above, shaded below and at its rim: a ball, not a disc.
            rgb *= (0.74 + 0.3 * p.y) * (1.0 - 0.25 * d * d);
        } else {
            a = smoothstep(1.0 + lump, 0.12, d);
            rgb = mix(rgb, vec3(1.0, 0.93, 0.72), smoothstep(0.5, 0.0, d) * 0.55);
        }
    }
    fragColor = vec4(rgb, vColor.a * clamp(a, 0.0, 1.0));
}
)";

inline constexpr const char* kTextVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kTextFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float a = texture(uAtlas, vUv).r * vColor.a;
    if (a < 0.02) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

}  // namespace sky::shaders
