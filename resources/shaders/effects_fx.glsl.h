// Built-in effect 0, "Effects": lit, fogged and unlit static meshes.
#pragma once

inline constexpr const char* fxEffectsSource = R"glsl(
uniform vec2 g_AddUV;
uniform vec3 g_LightDir;
uniform vec4 g_MaterialAmbient;
uniform vec4 g_MaterialDiffuse;
uniform vec4 g_MaterialEmissive;
uniform mat4 g_WorldMatrix;
uniform mat4 g_ViewProj;
uniform float g_FogStart;
uniform float g_FogEnd;

#ifdef FX_VERTEX
vec4 ClipPosition(out float w) {
    vec4 world = vec4((vec4(aPosition.xyz, 1.0) * g_WorldMatrix).xyz, 1.0);
    vec4 clip = world * g_ViewProj;
    w = clip.w;
    return FxClip(clip);
}

vec4 LitColour(vec3 n) {
    vec3 rgb = (g_MaterialEmissive.rgb + g_MaterialAmbient.rgb + max(0.0, dot(n, -g_LightDir))) *
               g_MaterialDiffuse.rgb;
    return clamp(vec4(rgb, g_MaterialDiffuse.a), 0.0, 1.0);
}

// The normal as stored, not turned by the world matrix.
void VS_Lit() {
    float w;
    gl_Position = ClipPosition(w);
    vColor = LitColour(aNormal);
    vTexCoord = aTexCoord + g_AddUV;
    vFog = 1.0;
}

void VS_FogLit() {
    float w;
    gl_Position = ClipPosition(w);
    vColor = LitColour(normalize(aNormal * mat3(g_WorldMatrix)));
    vTexCoord = aTexCoord;
    vFog = max(0.2, (g_FogEnd - w) / (g_FogEnd - g_FogStart));
}

void VS_NonLighting() {
    float w;
    gl_Position = ClipPosition(w);
    vColor = clamp(g_MaterialDiffuse, 0.0, 1.0);
    vTexCoord = aTexCoord + g_AddUV;
    vFog = 1.0;
}
#endif

void main() { FX_ENTRY(); }
)glsl";
