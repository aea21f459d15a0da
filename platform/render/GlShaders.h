/*
 * Holds the GLSL text for six pairs of vertex and fragment stages, to be compiled with a prefix in
 * front. For ES that prefix must also set the fragment stage's default float and shadow sampler
 * precision, which no string here does. Both stages of a pair need the same defines, since these
 * add or remove the varyings that link them. The mesh pair hands its light on flat, so one vertex
 * decides for a whole triangle. Mesh and depth stages read the instance matrix from attributes 2
 * to 5, so one layout feeds both. Sky and sun land at depth 1, so the depth test must accept equal
 * values over a buffer cleared to 1.
 */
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
flat out vec4 vBase;  // ambient-lit colour and emissive; alpha (a surface: the sky's light alone)
flat out vec4 vSun;   // colour lit by the sun when unshadowed (0 on faces turned from it; a
                      // surface: the sun's light alone)
#ifdef SKY_SURFACE
// A surface's pattern is worked out per pixel from where on the mesh it is (metres), with the
// colour and the lights handed on flat.
out vec3 vSurface;     // facade: along the face, up from its foot; ground, water: world position
flat out vec4 vShape;  // facade: half the face's width, wall height, 0 side / 1 roof / 2 front, style
                       // water: half extents in x and z, 0, style (+ 8 with a round rim)
flat out vec4 vCell;   // facade: window cell width, floor height, window width and height (of the cell)
flat out vec3 vAlbedo;
flat out vec3 vEmissive;
#endif
#ifdef SKY_WATER
out vec2 vLocal;  // metres from the mesh's centre in its xz plane
#endif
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
#ifdef SKY_SURFACE
    vBase = vec4(sky, aColor.a);
    vSun = vec4(uSunColor * facing, 0.0);
    vAlbedo = aColor.rgb;
    vEmissive = aEmissive.rgb;
    vec3 scale = vec3(length(m[0]), length(m[1]), length(m[2]));
    vec3 metres = aPosition * scale;
    float style = aEmissive.a;
    vCell = vec4(1.0);
#else
    vBase = vec4(aColor.rgb * sky + aEmissive.rgb, aColor.a);
    vSun = vec4(aColor.rgb * uSunColor * facing, 0.0);
#endif
#ifdef SKY_FACADE
    if (aNormal.y > 0.5) {
        vSurface = vec3(metres.x, metres.z, 0.0);
        vShape = vec4(scale.x * 0.5, scale.z * 0.5, 1.0, style);
    } else {
        bool sideX = abs(aNormal.x) > 0.5;
        vSurface = vec3(sideX ? metres.z : metres.x, metres.y + scale.y * 0.5, 0.0);
        vShape = vec4((sideX ? scale.z : scale.x) * 0.5, scale.y, sideX ? 0.0 : 2.0, style);
    }
    // Glass curtain walls, offices, brick; sheds and hangars have no rows of windows.
    vCell = style < 0.5 ? vec4(1.7, 3.6, 0.86, 0.74)
          : style < 1.5 ? vec4(3.1, 3.4, 0.56, 0.5)
          : style < 2.5 ? vec4(2.7, 3.2, 0.4, 0.56)
                        : vec4(3.0, 1000.0, 0.0, 0.0);
#endif
#ifdef SKY_GROUND
    vSurface = world.xyz;
    vShape = vec4(0.0, 0.0, 0.0, style);
    if (style > 2.5 && style < 3.5) {
        // Rock: meadows on the gentle low slopes, the terrain's own rock on the steep and high
        // ones, snow on the peaks (one colour a triangle, as the light is).
        float steep = 1.0 - n.y;
        float rocky = clamp(smoothstep(0.16, 0.32, steep) + smoothstep(50.0, 130.0, world.y), 0.0, 1.0);
        vec3 c = mix(vec3(0.39, 0.53, 0.27), aColor.rgb, rocky);
        float snow = smoothstep(175.0, 205.0, world.y) * (1.0 - smoothstep(0.3, 0.55, steep));
        vAlbedo = mix(c, vec3(0.92, 0.93, 0.96), snow);
    }
#endif
#ifdef SKY_WATER
    vSurface = world.xyz;
    vLocal = metres.xz;
    vShape = vec4(scale.x * 0.5, scale.z * 0.5, 0.0, style);
#endif
#ifdef SKY_SHADOWS
    // The light's projection is orthographic: w stays 1. The matrix maps into the map's
    // texture space (0 to 1).
    vLight = (uLightViewProjection * vec4(world.xyz + n * uNormalBias, 1.0)).xyz;
#endif
    gl_Position = uViewProjection * world;
}
)";

// Surface() comes from the family block that is defined, so SKY_SURFACE needs exactly one of
// SKY_FACADE, SKY_GROUND and SKY_WATER: with none the call has no body, with two it has a double
// one. Shadow lowers sunlight alone: at strength 0.6 a fully shadowed pixel keeps 0.4 of vSun and
// all of vBase. Upper walls repeat every four window cells: with 3.4 m floors, a height of 18 m
// gives (18 - 4.4) / 13.6 = 1, the next repeat. Furrows settle to a flat 0.5 once a pixel spans
// 0.84 m (0.35 of 2.4 m), too wide to show them. Fog is mixed in last, so it covers emissive light
// too.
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
#ifdef SKY_SURFACE
in vec3 vSurface;
flat in vec4 vShape;
flat in vec4 vCell;
flat in vec3 vAlbedo;
flat in vec3 vEmissive;
// Tiling noise (SurfaceNoise.h: MakeSurfaceNoise): r, g two value noises, b, a the slopes of
// a wave field.
uniform sampler2D uNoise;
uniform float uTime;
uniform float uStorminess;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uCameraPosition;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
// 1 inside a rectangle of half size h around 0, its edges smoothed over w.
float Rect(vec2 p, vec2 h, vec2 w) {
    vec2 r = smoothstep(h + w, h - w, abs(p));
    return r.x * r.y;
}
#endif
#ifdef SKY_FACADE
// The walls' patterns (SurfaceNoise.h: MakeFacadeAtlas): r the wall's shade, g glass, b its tone.
uniform mediump sampler2DArray uFacade;
// A wall's windows, floors, entrances and cornice from one lookup in the facade atlas; a roof's
// parapet and gravel.
vec3 Surface(vec3 light) {
    vec2 p = vSurface.xy;
    vec3 wall = vAlbedo;
    float style = vShape.w;
    if (vShape.z > 0.5 && vShape.z < 1.5) {
        // The parapet's cap along the edge, its shade on the roof inside it, gravel or metal.
        float rim = min(vShape.x - abs(p.x), vShape.y - abs(p.y));
        float n = texture(uNoise, p / 11.0).r;
        vec3 roof = style > 2.5 ? wall * 0.86 : vec3(0.44, 0.45, 0.46) * (0.82 + 0.32 * n);
        vec3 c = rim < 0.55 ? wall * 1.12 : roof * (rim < 1.5 ? 0.66 : 1.0);
        return c * light + vEmissive;
    }
    float height = vShape.y;
    const float kGround = 4.4;  // the ground floor's height
    vec3 uv;
    if (style > 2.5)
        uv = vec3(p.x / 14.0, p.y / height, style);  // a shed's bay, the wall's height
    else if (p.y < kGround)
        uv = vec3(p.x / 26.0, p.y / kGround, style + 5.0);  // four shop fronts
    else
        uv = vec3(p.x / (vCell.x * 4.0) + 0.5, (p.y - kGround) / (vCell.y * 4.0), style);
    vec4 t = texture(uFacade, uv);
    vec3 c = wall * (t.r * 2.0);
    float window = t.g;
    // An entrance in the middle of the face, a hangar's great door across its front, a lighter
    // cornice along the top.
    float entrance = step(abs(p.x), 1.3) * step(p.y, 2.7) * step(style, 2.5);
    float hangar = step(3.5, style) * step(1.5, vShape.z) * step(abs(p.x), vShape.x - 3.0) * step(p.y, height * 0.76);
    c = mix(c, vec3(0.55, 0.58, 0.6), hangar);
    window = max(window * (1.0 - hangar), entrance);
    c = mix(c, wall * 1.15, step(height - 0.7, p.y));
    window *= step(p.y, height - 0.7);
    // Glass is lit by the sky (mostly reflection), walls by the sun and sky.
    vec3 glass = mix(vec3(0.11, 0.15, 0.21), uHorizon * 0.8, t.b);
    glass = style < 0.5 ? mix(glass, uZenith * 0.7 + 0.1, 0.35) : glass;
    return mix(c * light, glass * (0.55 + 0.45 * light), window) + vEmissive;
}
#endif
#ifdef SKY_GROUND
vec3 Surface(vec3 light) {
    vec2 xz = vSurface.xz;
    // One lookup: its two noises at one scale, the wave slopes as a broader shading.
    vec4 n = texture(uNoise, xz / 53.0);
    float big = n.r, small = n.g;
    float style = vShape.w;
    vec3 c = vAlbedo;
    if (style < 0.5 || (style > 2.5 && style < 3.5)) {
        // Grass: lighter and darker patches, dry ones here and there; rock in bands.
        c *= 0.8 + 0.3 * big + 0.1 * n.b;
        c = mix(c, c * vec3(1.2, 1.1, 0.62), smoothstep(0.6, 0.85, small) * 0.65);
    } else if (style < 1.5) {
        // A field: furrows along x every 2.4 m, strips of crop of their own shade.
        float row = abs(fract(xz.y / 2.4) - 0.5) * 2.0;
        float w = fwidth(xz.y / 2.4);
        float furrow = mix(smoothstep(0.25, 0.75, row), 0.5, smoothstep(0.12, 0.35, w));
        c *= (0.8 + 0.28 * furrow) * (0.9 + 0.2 * big);
    } else if (style < 2.5) {
        // Sand: ripples and wet and dry shades.
        c *= 0.92 + 0.1 * small + 0.06 * big + 0.04 * (n.a - 0.5);
    } else if (style < 4.5) {
        // Asphalt: a fine speckle and patches of older and newer tar.
        c *= 0.86 + 0.18 * small + 0.12 * big;
    } else {
        // Paving: slabs of 2 m.
        vec2 g = abs(fract(xz / 2.0) - 0.5) * 2.0;
        vec2 w = fwidth(xz / 2.0);
        vec2 seamXY = smoothstep(0.92 - w, vec2(1.0), g) * (1.0 - smoothstep(0.1, 0.3, w));
        c *= (1.0 - 0.2 * max(seamXY.x, seamXY.y)) * (0.93 + 0.12 * small);
    }
    return c * light + vEmissive;
}
#endif
#ifdef SKY_WATER
in vec2 vLocal;
// Moving water: two wave fields drifting apart, the sky mirrored by the Fresnel term, the sun's
// glint, foam along the shore (the mesh's rim), white caps in a storm, and a ship's wake.
vec3 Surface(vec3 light) {
    float style = vShape.w;
    bool roundRim = style > 7.5;
    style -= roundRim ? 8.0 : 0.0;
    vec2 xz = vSurface.xz;
    vec4 a = texture(uNoise, xz / 41.0 + vec2(0.011, 0.006) * uTime);
    vec4 b = texture(uNoise, xz / 17.0 + vec2(-0.008, 0.016) * uTime);
    float rough = 0.5 + 0.9 * uStorminess;
    vec2 slope = (a.zw + b.zw - 1.0) * rough;
    vec3 n = normalize(vec3(slope.x, 1.0, slope.y));
    vec3 toEye = normalize(uCameraPosition - vSurface);
    float c1 = 1.0 - max(dot(toEye, n), 0.0);
    float c2 = c1 * c1;
    float fresnel = 0.04 + 0.96 * c2 * c2 * c1;
    vec3 r = reflect(-toEye, n);
    vec3 sky = mix(uHorizon, uZenith, clamp(r.y * 1.5, 0.0, 1.0));
    // A storm turns the water grey-green (its own glow fades with the sky's).
    vec3 deep = mix(vAlbedo, vec3(0.2, 0.3, 0.32), 0.55 * uStorminess) * light + vEmissive * (1.0 - 0.7 * uStorminess);
    vec3 color = mix(deep, sky, clamp(fresnel * 0.85 + 0.06, 0.0, 1.0));
    float s = max(dot(r, -uSunDirection), 0.0);
    s *= s; s *= s; s *= s; s *= s; s *= s; s *= s; s *= s;  // to the 128th
    color += uSunColor * (s * 2.5 * (1.0 - 0.85 * uStorminess));
    float grain = a.r * 0.5 + b.g * 0.5;
    float foam = 0.0;
    if (style < 0.5) {
        // The shore: a light band a few metres wide along the rim, broken by the waves.
        vec2 halfSize = vShape.xy;
        float edge = roundRim ? (0.5 - length(vLocal / (halfSize * 2.0))) * 2.0 * min(halfSize.x, halfSize.y)
                           : min(halfSize.x - abs(vLocal.x), halfSize.y - abs(vLocal.y));
        foam = smoothstep(4.5, 0.8, edge + (grain - 0.5) * 5.0);
    } else {
        // A wake: its box trails the stern along -z; foam in a V from the stern and a trail
        // down the middle, fading behind.
        float along = clamp(0.5 - vLocal.y / (vShape.y * 2.0), 0.0, 1.0);  // 0 at the stern
        float across = abs(vLocal.x) / vShape.x;
        float arm = 1.0 - smoothstep(0.04, 0.16, abs(across - along * 0.95));
        float trail = (1.0 - smoothstep(0.08, 0.3 + 0.2 * along, across)) * (1.0 - along * 0.7);
        foam = max(arm * 0.8, trail) * (1.0 - smoothstep(0.55, 1.0, along)) * smoothstep(0.25, 0.55, grain + 0.15);
    }
    // White caps where the waves break: small streaks on the crests of the larger swell, more
    // of them as the storm grows (and none in fair weather).
    if (uStorminess > 0.05) {
        float crest = a.g * 0.6 + b.r * 0.5;
        float fine = texture(uNoise, xz / 4.7 + vec2(0.05, 0.02) * uTime).g;
        float caps = smoothstep(0.84 - 0.1 * uStorminess, 0.92 - 0.1 * uStorminess, fine) *
                     smoothstep(0.62 - 0.2 * uStorminess, 0.8 - 0.2 * uStorminess, crest);
        foam = max(foam, caps * smoothstep(0.05, 0.5, uStorminess));
    }
    return mix(color, vec3(0.9, 0.93, 0.95) * (0.35 + 0.65 * light), foam * 0.9);
}
#endif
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
#ifdef SKY_SURFACE
    vec3 color = Surface(vBase.rgb + vSun.rgb * mix(1.0 - uShadowStrength, 1.0, visible));
#else
    vec3 color = vBase.rgb + vSun.rgb * mix(1.0 - uShadowStrength, 1.0, visible);
#endif
#ifdef SKY_FOG
    color = mix(color, uFogColor, clamp(vFog, 0.0, 1.0));
#endif
    fragColor = vec4(color, vBase.a);
}
)";

// The four instance vectors are the columns of the model matrix, so the last one carries the
// translation: with aModel3 = (5, 0, 0, 1) and no turn or scale, a vertex at (1, 0, 0) lands at
// (6, 0, 0). uViewProjection must lead to clip space, -1 to 1, while the mesh shader's light
// matrix leads to texture space, 0 to 1, so the two can't be swapped: clip x 0.5 is texture x
// 0.75. Depths are written from the true surface; the offset along the normal is applied only when
// the mesh shader looks the map up. Attribute 1 stays unused because a caster needs no normal.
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
#ifdef SKY_CLOUDS
out vec3 vDirection;
#endif
void main() {
    vec3 dir = normalize(aDirection);
#ifdef SKY_CLOUDS
    vDirection = dir;
#endif
    vec3 color = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(max(dir.y, 0.0), 0.6))
                              : mix(uHorizon, uGround, pow(max(-dir.y, 0.0), 0.4));
    float s = max(dot(dir, -uSunDirection), 0.0);
    float s2 = s * s, s4 = s2 * s2;
    vColor = color + uSunColor * (s4 * s4 * s4 * 0.12);
    gl_Position = (uViewRotationProjection * vec4(dir, 1.0)).xyww;
}
)";

// With SKY_CLOUDS: clouds on a plane high above, drifting with the wind, lit by the sun from
// above and darker beneath; a storm covers the sky with darker, heavier ones. Near the horizon
// they thin into the haze.
inline constexpr const char* kSkyFragment = R"(
in vec3 vColor;
#ifdef SKY_CLOUDS
in vec3 vDirection;
uniform sampler2D uNoise;
uniform float uTime;
uniform float uStorminess;
uniform float uFlash;      // lightning: the clouds light up
uniform vec3 uCloudLight;  // sky and sun light on a cloud's top
#endif
out vec4 fragColor;
void main() {
#ifdef SKY_CLOUDS
    vec3 d = vDirection;
    vec2 p = d.xz / (d.y + 0.06) * 0.45 + vec2(0.0031, 0.0017) * uTime;
    vec4 t = texture(uNoise, p * 0.21);
    float n = t.r * 0.62 + t.g * 0.38;
    float cover = 0.6 - 0.32 * uStorminess;
    float cloud = smoothstep(cover, cover + 0.2, n) * smoothstep(0.0, 0.16, d.y);
    float body = smoothstep(cover, cover + 0.45, n);  // thick in the middle: darker beneath
    vec3 tone = mix(vec3(1.0), vec3(0.3, 0.32, 0.36), uStorminess);
    vec3 cloudColor = tone * uCloudLight * (1.08 - 0.38 * body) + vec3(0.8, 0.85, 1.0) * (uFlash * (1.1 - 0.5 * body));
    fragColor = vec4(mix(vColor, cloudColor, cloud * (0.85 + 0.1 * uStorminess)), 1.0);
#else
    fragColor = vec4(vColor, 1.0);
#endif
}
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
out vec2 vTurned;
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
    // Each particle turned its own way: the quad's coordinates turned here, once a corner.
    float angle = aShapeSeed.y * 6.2831853;
    vTurned = mat2(cos(angle), sin(angle), -sin(angle), cos(angle)) * (corner * 2.0);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The shape number comes through an interpolated varying, so 0.5 is added before the cut to int:
// 2.9999 still gives 3. Any number without a branch of its own is drawn as a glow. A streak fades
// to its sides and ends: at p = (0.5, 0.5) its alpha is 0.5 * 0.75 = 0.375. The lumps and the
// chunk's outline use the turned coordinates, while the shading of chunk and puff uses the
// unturned p.y, so each particle has its own outline but is still lit from the quad's upper side.
// The colour is not multiplied by alpha here, so blending has to do that.
inline constexpr const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vShapeSeed;
in vec2 vTurned;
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
        // A lumpy edge of its own.
        vec2 q = vTurned;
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

// There is no model matrix: each corner must arrive already placed, turned and sized in the space
// that uViewProjection maps from. As colour also travels with the vertices, labels of different
// places and colours can share one draw call, as long as they use the same atlas and matrix. A
// glyph's corners need the same colour to come out even, since vColor is interpolated between
// them; unequal ones give a gradient.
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

// Only the atlas's red channel is read, as the glyph's coverage; the letter's colour comes wholly
// from the vertices. Coverage is multiplied by the label's alpha before the test, so the cut
// depends on both: coverage 0.1 is kept at alpha 1 (0.1) but dropped at alpha 0.15 (0.015), and a
// label below alpha 0.02 vanishes completely. A discarded pixel writes neither colour nor depth,
// so the empty part of a glyph's quad can't hide what is drawn behind it later, even with depth
// writes on. The colour goes out unmultiplied, for a blend that weighs it by alpha.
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
