// Built-in effect 1, "SkinMesh": skinned meshes lit by one light (its direction as given).
#pragma once

inline constexpr const char* fxSkinMeshSource = R"glsl(
uniform vec3 g_LightDir;
uniform vec4 g_LightDiffuse;
uniform vec4 g_MaterialAmbient;
uniform vec4 g_MaterialDiffuse;
uniform mat4 g_ViewProj;

#ifdef FX_VERTEX
void VS_Skin() {
    vec3 position, normal;
    Skin(false, position, normal);
    gl_Position = FxClip(vec4(position, 1.0) * g_ViewProj);
    vec3 rgb = g_MaterialAmbient.rgb + clamp(dot(normal, g_LightDir), 0.0, 1.0) * g_MaterialDiffuse.rgb;
    vColor = clamp(vec4(rgb, 1.0), 0.0, 1.0);
    vTexCoord = aTexCoord;
    vFog = 1.0;
}
#endif

void main() { FX_ENTRY(); }
)glsl";
