// Shared by every effect program: the vertex inputs in the device's attribute slots, the
// values passed between the stages, device depth to GL depth, screen vertices to clip space,
// the device's fog and alpha test applied to the pixel, and the stages every effect has
// (textured and plain pixels, vertices passed through for the screen filters).
#pragma once

inline constexpr const char* fxCommonSource = R"glsl(
uniform sampler2D g_Texture;
#ifdef FX_VERTEX
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 4) in vec2 aTexCoord;
layout(location = 5) in vec4 aBlendWeight;
layout(location = 6) in vec4 aBlendIndices;
out vec4 vColor;
out vec2 vTexCoord;
out float vFog;
uniform vec4 fx_Viewport;
uniform bool fx_Rhw;

// Device clip space has depth 0..w; GL's has -w..w.
vec4 FxClip(vec4 c) { return vec4(c.xy, 2.0 * c.z - c.w, c.w); }

// A pre-transformed vertex (pixels, depth, 1/w) to GL clip space.
vec4 FxScreen(vec4 p) {
    float w = p.w > 0.0 ? 1.0 / p.w : 1.0;
    vec2 ndc = vec2(2.0 * (p.x - fx_Viewport.x) / fx_Viewport.z - 1.0,
                    1.0 - 2.0 * (p.y - fx_Viewport.y) / fx_Viewport.w);
    return vec4(ndc * w, (2.0 * p.z - 1.0) * w, w);
}

// Screen vertices are placed as the device places them; others pass through.
void VS_Pass() {
    gl_Position = fx_Rhw ? FxScreen(aPosition) : aPosition;
    vColor = vec4(1.0);
    vTexCoord = aTexCoord;
    vFog = 1.0;
}
#endif

#ifdef FX_FRAGMENT
in vec4 vColor;
in vec2 vTexCoord;
in float vFog;
out vec4 fragColor;
uniform int fx_AlphaFunc; // 0: no test, else the device's comparison number
uniform float fx_AlphaRef;
uniform bool fx_FogApply;
uniform vec3 fx_FogColor;

bool FxAlphaPasses(float a, float ref) {
    if (fx_AlphaFunc == 1) return false;
    if (fx_AlphaFunc == 2) return a < ref;
    if (fx_AlphaFunc == 3) return a == ref;
    if (fx_AlphaFunc == 4) return a <= ref;
    if (fx_AlphaFunc == 5) return a > ref;
    if (fx_AlphaFunc == 6) return a != ref;
    if (fx_AlphaFunc == 7) return a >= ref;
    return true;
}

void FxOutput(vec4 c) {
    if (fx_FogApply) c.rgb = mix(fx_FogColor, c.rgb, clamp(vFog, 0.0, 1.0));
    if (fx_AlphaFunc != 0 && !FxAlphaPasses(floor(c.a * 255.0 + 0.5), fx_AlphaRef)) discard;
    fragColor = c;
}

void PS_Textured() { FxOutput(texture(g_Texture, vTexCoord) * vColor); }
void PS_Colour() { FxOutput(vColor); }
#endif
)glsl";
