// The game's own effect: skinned fighters and shot models (textured, grey and untextured
// silhouettes), the stage's shaded mesh with distance fog, and the stage wall that glows
// where a fighter comes near it.
#pragma once

// Vertex programs light skinned models and the stage, and a pixel program turns the textured, lit
// colour grey. In Lit the light colour scales only the directional term, so ambient and emissive
// stay when the light is dark; the silhouette passes no emissive. Stage fog treats g_FogEnd as a
// length: start 100, length 200 and w 150 give 0.75, and the tiny minimum keeps a zero length from
// dividing by zero. The wall squares its glow, so at distance 20 the factor 0.5 leaves a quarter
// of the material's alpha, and from 40 on nothing. Skin and FxClip come from the shared sources,
// which must precede this one.
inline constexpr const char* fxGameSource = R"glsl(
uniform vec3 g_LightDir;
uniform vec4 g_LightDiffuse;
uniform vec4 g_MaterialAmbient;
uniform vec4 g_MaterialDiffuse;
uniform vec4 g_MaterialEmissive;
uniform mat4 g_WorldMatrix;
uniform mat4 g_ViewProj;
uniform float g_FogStart; // where the fog begins
uniform float g_FogEnd;   // how far beyond that it is complete
uniform vec3 g_CharaPos;

#define GLOW_RADIUS 40.0

#ifdef FX_VERTEX
vec4 Lit(vec3 n, vec3 emissive) {
    vec3 rgb = (emissive + g_MaterialAmbient.rgb + max(0.0, dot(n, -g_LightDir)) * g_LightDiffuse.rgb) *
               g_MaterialDiffuse.rgb;
    return clamp(vec4(rgb, g_MaterialDiffuse.a), 0.0, 1.0);
}

void VS_Skin() {
    vec3 position, normal;
    Skin(true, position, normal);
    gl_Position = FxClip(vec4(position, 1.0) * g_ViewProj);
    vColor = Lit(normal, g_MaterialEmissive.rgb);
    vTexCoord = aTexCoord;
    vFog = 1.0;
}

void VS_SkinSilhouette() {
    vec3 position, normal;
    Skin(false, position, normal);
    gl_Position = FxClip(vec4(position, 1.0) * g_ViewProj);
    vColor = Lit(normal, vec3(0.0));
    vTexCoord = aTexCoord;
    vFog = 1.0;
}

void VS_Stage() {
    vec4 world = vec4((vec4(aPosition.xyz, 1.0) * g_WorldMatrix).xyz, 1.0);
    vec4 clip = world * g_ViewProj;
    gl_Position = FxClip(clip);
    vColor = Lit(normalize(aNormal * mat3(g_WorldMatrix)), g_MaterialEmissive.rgb);
    vTexCoord = aTexCoord;
    float range = max(g_FogEnd, 0.0001);
    vFog = clamp((range - (clip.w - g_FogStart)) / range, 0.0, 1.0);
}

// The wall is clear except near the fighter, where it glows brightest at the closest point.
void VS_StageBox() {
    vec4 world = vec4((vec4(aPosition.xyz, 1.0) * g_WorldMatrix).xyz, 1.0);
    gl_Position = FxClip(world * g_ViewProj);
    float glow = clamp(1.0 - distance(world.xyz, g_CharaPos) / GLOW_RADIUS, 0.0, 1.0);
    vColor = clamp(vec4(g_MaterialDiffuse.rgb, g_MaterialDiffuse.a * glow * glow), 0.0, 1.0);
    vTexCoord = aTexCoord;
    vFog = 1.0;
}
#endif

#ifdef FX_FRAGMENT
void PS_Grey() {
    vec4 c = texture(g_Texture, vTexCoord) * vColor;
    float y = 0.298912 * c.r + 0.586611 * c.g + 0.114478 * c.b;
    FxOutput(vec4(y, y, y, c.a));
}
#endif

void main() { FX_ENTRY(); }
)glsl";
