// Matrix-palette skinning shared by the skinned effects: up to four influences per vertex,
// blend indices as four bytes, weights as four floats, the last influence taking what the
// others leave.
#pragma once

inline constexpr const char* fxSkinSource = R"glsl(
#define MAX_MATRICES 40
uniform mat3x4 g_WorldMatrixArray[MAX_MATRICES];
uniform int g_CurBones;

#ifdef FX_VERTEX
int BoneIndex(float index) { return clamp(int(index + 0.5), 0, MAX_MATRICES - 1); }

// Skins position and normal with g_CurBones + 1 influences. With stopEarly the weighted
// influences end once nothing is left for the last one.
void Skin(bool stopEarly, out vec3 position, out vec3 normal) {
    int influences = clamp(g_CurBones, 0, 3) + 1;
    vec4 p = vec4(aPosition.xyz, 1.0);
    float weights[4] = float[4](aBlendWeight.x, aBlendWeight.y, aBlendWeight.z, aBlendWeight.w);
    float indices[4] = float[4](aBlendIndices.x, aBlendIndices.y, aBlendIndices.z, aBlendIndices.w);
    position = vec3(0.0);
    normal = vec3(0.0);
    float sum = 0.0;
    for (int i = 0; i < 3 && i < influences - 1; i++) {
        if (stopEarly && 1.0 - sum <= 0.0) break;
        mat3x4 m = g_WorldMatrixArray[BoneIndex(indices[i])];
        sum += weights[i];
        position += (p * m) * weights[i];
        normal += (aNormal * mat3(m)) * weights[i];
    }
    float last = 1.0 - sum;
    mat3x4 m = g_WorldMatrixArray[BoneIndex(indices[influences - 1])];
    position += (p * m) * last;
    normal += (aNormal * mat3(m)) * last;
    normal = normalize(normal);
}
#endif
)glsl";
