// Built-in effect 4, "GaussFilter": a blur of eight weighted tap pairs, across then down.
#pragma once

inline constexpr const char* fxGaussFilterSource = R"glsl(
uniform float Weight[8];
uniform vec2 OffsetX[8];
uniform vec2 OffsetY[8];

#ifdef FX_FRAGMENT
vec4 Blur(vec2 offsets[8]) {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 8; i++)
        sum += Weight[i] * (texture(g_Texture, vTexCoord - offsets[i]) + texture(g_Texture, vTexCoord + offsets[i]));
    return sum;
}
void PS_GaussX() { FxOutput(Blur(OffsetX)); }
void PS_GaussY() { FxOutput(Blur(OffsetY)); }
#endif

void main() { FX_ENTRY(); }
)glsl";
