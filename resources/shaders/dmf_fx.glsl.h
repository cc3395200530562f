// Built-in effect 2, "DirectX9Dmf": skinned dmf models, textured or untextured.
#pragma once

// Skins each vertex and lights it there, leaving the pixels to the common stages. Skin's palette
// already places the position, so only g_ViewProj follows. The light colour scales the ambient
// part too: ambient 0.2 plus a facing term of 0.5, under light 0.5 and material 1, gives 0.35.
// Only the textured variant adds emissive and lets Skin stop early.
inline constexpr const char* fxDmfSource = R"glsl(
uniform vec3 g_LightDir;
uniform vec4 g_LightDiffuse;
uniform vec4 g_MaterialAmbient;
uniform vec4 g_MaterialDiffuse;
uniform vec4 g_MaterialEmissive;
uniform mat4 g_WorldMatrix;
uniform mat4 g_ViewProj;
uniform float g_FogStart;
uniform float g_FogEnd;

#ifdef FX_VERTEX
void VS_SkinTextured() {
    vec3 position, normal;
    Skin(true, position, normal);
    gl_Position = FxClip(vec4(position, 1.0) * g_ViewProj);
    vec3 rgb = (g_MaterialEmissive.rgb + g_MaterialAmbient.rgb + max(0.0, dot(normal, -g_LightDir))) *
               g_LightDiffuse.rgb * g_MaterialDiffuse.rgb;
    vColor = clamp(vec4(rgb, g_MaterialDiffuse.a), 0.0, 1.0);
    vTexCoord = aTexCoord;
    vFog = 1.0;
}

void VS_SkinUntextured() {
    vec3 position, normal;
    Skin(false, position, normal);
    gl_Position = FxClip(vec4(position, 1.0) * g_ViewProj);
    vec3 rgb = (g_MaterialAmbient.rgb + max(0.0, dot(normal, -g_LightDir))) * g_LightDiffuse.rgb *
               g_MaterialDiffuse.rgb;
    vColor = clamp(vec4(rgb, g_MaterialDiffuse.a), 0.0, 1.0);
    vTexCoord = aTexCoord;
    vFog = 1.0;
}
#endif

void main() { FX_ENTRY(); }
)glsl";
