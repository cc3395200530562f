// Built-in effect 3, "BasicFilter": screen filters over a texture.
#pragma once

// Four pixel programs filter g_Texture and keep its alpha, ending in FxOutput from the common
// source. Bright subtracts g_MinBright and stops at zero, so 0.7 less 0.2 leaves 0.5. Sepia shifts
// the luma per channel: 0.5 becomes about 0.64, 0.41, 0.41.
inline constexpr const char* fxBasicFilterSource = R"glsl(
uniform vec3 g_MinBright;

#ifdef FX_FRAGMENT
float Luma(vec3 c) { return 0.298912 * c.r + 0.586611 * c.g + 0.114478 * c.b; }

void PS_Basic() { FxOutput(texture(g_Texture, vTexCoord)); }

void PS_Bright() {
    vec4 c = texture(g_Texture, vTexCoord);
    FxOutput(vec4(max(vec3(0.0), c.rgb - g_MinBright), c.a));
}

void PS_Monochrome() {
    vec4 c = texture(g_Texture, vTexCoord);
    float y = Luma(c.rgb);
    FxOutput(vec4(y, y, y, c.a));
}

void PS_Sepia() {
    vec4 c = texture(g_Texture, vTexCoord);
    float y = Luma(c.rgb);
    FxOutput(vec4(y + 0.14026, y - 0.01722 - 0.07114, y - 0.08665, c.a));
}
#endif

void main() { FX_ENTRY(); }
)glsl";
