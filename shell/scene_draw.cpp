// Draw services every scene shares.
#include "shell/scene_draw.h"
#include "engine/config.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/render_target.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"
#include "shell/game.h"

// Gives the scenes their common drawing: camera and light constants for custom effect 0, an
// after-image and a window frame cut from the nine parts below. DrawAfterimage carries a picture
// from one call to the next in render target 0. DrawWindowFrame leaves the scale to its caller,
// and GetLayoutScale supplies the one that fits the resolution.
const TexelRect WindowFrameParts[9] = {
    {548, 668, 568, 688}, {568, 668, 588, 688}, {588, 668, 608, 688},
    {548, 678, 568, 698}, {568, 678, 588, 698}, {588, 678, 608, 698},
    {548, 688, 568, 708}, {568, 688, 588, 708}, {588, 688, 608, 708},
};

namespace {
enum : uint16_t { FRAME_TEXTURE = 6 };

// Alpha is the top byte of the input but the last element of the output: 0x80FF0000 becomes 1, 0,
// 0, 0.502.
void ColourToVector(uint32_t argb, float out[4]) {
    out[0] = float(argb >> 16 & 0xFF) / 255.0f;
    out[1] = float(argb >> 8 & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24 & 0xFF) / 255.0f;
}
} // namespace

void SetModelShaderConstants() {
    ShaderFx* fx = GetPackEffect(0);
    if (GetShaderLevel() == 2 || !fx) return;
    CkldMatrix projection;
    // Without a camera the view is the identity.
    CkldMatrix view;
    view.SetIdentity();
    if (const CkldMatrix* current = GetCurrentViewMatrix()) view = *current;
    CkldMatrix viewProj = view * *GetProjectionMatrix(&projection);
    FxSetMatrix(fx, "g_ViewProj", viewProj.m);
    const CLightRecord* light = GetLight(0);
    // Without light 0 the view-projection is already set, and the light constants keep their
    // earlier values.
    if (!light) return;
    const float direction[3] = {light->direction.x, light->direction.y, light->direction.z};
    FxSetValue(fx, "g_LightDir", direction, sizeof(direction));
    float colour[4];
    ColourToVector(light->diffuse, colour);
    FxSetVector(fx, "g_LightDiffuse", colour);
    ColourToVector(light->ambient, colour);
    FxSetVector(fx, "g_MaterialAmbient", colour);
}

void DrawAfterimage(const TexelRect* rect, uint32_t flag) {
    if (flag) {
        // Source and target are the same rectangle, so no filtering is wanted; linear is put back
        // below because sampler states persist into later draws.
        GfxSetSamplerState(0, GFXSAMP_MINFILTER, GFXTEXF_POINT);
        GfxSetSamplerState(0, GFXSAMP_MAGFILTER, GFXTEXF_POINT);
        DrawRenderTarget(rect, rect, 0xB4FFFFFF, 0);
        GfxSetSamplerState(0, GFXSAMP_MINFILTER, GFXTEXF_LINEAR);
        GfxSetSamplerState(0, GFXSAMP_MAGFILTER, GFXTEXF_LINEAR);
    }
    // Kept after the blend, so the stored picture already holds older frames and the trail fades
    // over several calls. It also runs without the flag, so a recent frame is ready when the flag
    // comes on.
    CaptureBackBuffer(rect, rect, 0);
}

void DrawWindowFrame(float x, float y, float width, float height, float scale, uint8_t alpha) {
    const float xs[4] = {x - 20, x, x + width, x + width + 20};
    const float ys[4] = {y - 20, y, y + height, y + height + 20};
    int32_t X[4], Y[4];
    for (int i = 0; i < 4; ++i) {
        // Edges are rounded down, not widths, so neighbouring cells share an edge without gaps.
        // With x 100, width 200 and scale 0.625 the edges 80, 100, 300, 320 become 50, 62, 187,
        // 200.
        X[i] = int32_t(xs[i] * scale);
        Y[i] = int32_t(ys[i] * scale);
    }
    uint32_t colour = uint32_t(alpha) << 24 | 0xFFFFFF;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            TexelRect cell = {X[col], Y[row], X[col + 1], Y[row + 1]};
            DrawSpriteStretched(&cell, &WindowFrameParts[row * 3 + col], colour, 0, FRAME_TEXTURE);
        }
}

float GetLayoutScale() {
    TexelRect screen = {0, 0, 1024, 768};
    GetResolutionRect(&screen);
    // 640/1024 and 480/768 are both 0.625, so one factor serves both axes.
    if (screen.right == 640 && screen.bottom == 480) return 0.625f;
    if (screen.right == 800 && screen.bottom == 600) return 0.78125f;
    return 1.0f;
}
