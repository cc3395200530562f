// The scene pattern the modes share.
#include "modes/mode_scene.h"
#include "engine/config.h"
#include "engine/frame_timer.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/render_state.h"
#include "engine/sound/sound.h"
#include "engine/task_list.h"
#include "modes/mode_services.h"
#include "platform/gfx/gfx.h"

namespace {
// Holds the steps the mode scenes share: an update that polls input and runs the current state's
// handler, shortcuts for pad and sounds, the menu backdrop, and helpers for choices and colours. A
// handler's -1 ends the scene in RunModeSceneState, while other results leave the task running.
// The rings turn in ModeShell during updates, and the draw only reads their matrices.
const TexelRect BackdropPicture = {0, 0, 1023, 767};
const TexelRect RingPicture = {0, 0, 511, 511};
constexpr float kRingScale = 14.0f;
} // namespace

int RunModeSceneState(CTaskNode* node, const ModeStateHandler* table, uint32_t count, uint8_t state) {
    // Polled before the handler runs, so the handler sees this frame's presses.
    UpdateInput();
    if (state >= count || !table[state]) return 0;
    const int result = table[state]();
    if (result == -1) {
        if (node) node->state = TASK_REMOVE;
        ModeShell.changeScene(0);
    }
    return result;
}

ButtonMask PadPressed(uint8_t pad) {
    const CPlayerInput* input = GetPlayerInput(pad);
    return input ? input->pressed : 0;
}

bool EscapeDown() {
    return IsKeyDown(DIK_ESCAPE) != 0;
}

void PlayMenuSound(uint16_t id) {
    PlaySound(id, 0, 0, 1);
}

void TurnMenuBackdrop() {
    ModeShell.turnMenuDecor(GetFrameSeconds());
}

void SetSelectCamera() {
    const CkldVector3 eye = CkldVector3::Make(0.0f, 1.0f, 0.0f);
    const CkldVector3 target = CkldVector3::Make(0.0f, 1.0f, 1.0f);
    const CkldVector3 up = CkldVector3::Make(0.0f, 1.0f, 0.0f);
    SetupCamera(0, 1, &eye, &target, &up, 0);
}

void DrawMenuBackdrop(uint8_t alpha, uint16_t picture) {
    Set2DMode();
    TexelRect screen;
    GetResolutionRect(&screen);
    DrawSpriteStretched(&screen, &BackdropPicture, WhiteAt(alpha), 0, picture);
    Set3DMode();
    SetSelectCamera();
    // Keeps the first ring from hiding the second through the depth buffer; the write state is put
    // back after the loop.
    SetDeviceRenderState(GFXRS_ZWRITEENABLE, 0);
    // Scales 160 by the alpha: 255 gives 160 and 128 gives 80, so the rings fade with the picture.
    const uint32_t ringColour = uint32_t(160u * alpha / 255u) << 24 | 0xFFFFFFu;
    const uint16_t rings[2] = {RING_TEXTURE_A, RING_TEXTURE_B};
    for (uint32_t i = 0; i < 2; ++i) {
        CkldMatrix world = ModeShell.menuDecorMatrix(i, kRingScale);
        DrawSprite3D(&world, &RingPicture, ringColour, rings[i]);
    }
    SetDeviceRenderState(GFXRS_ZWRITEENABLE, 1);
}

uint8_t StepChoice(uint8_t value, uint8_t size, bool right) {
    if (right) return value >= size ? 0 : uint8_t(value + 1);
    // The size itself is a valid choice: with size 4, left from 0 gives 4 and right from 4 gives
    // 0. A value past the size comes back into the range either way.
    return value == 0 || value > size ? size : uint8_t(value - 1);
}

uint8_t StepBounded(uint8_t value, uint8_t low, uint8_t high, bool right) {
    // Stops at the limits instead of wrapping: with a range of 1 to 3, right from 3 stays 3.
    if (right) return value < high ? uint8_t(value + 1) : value;
    return value > low ? uint8_t(value - 1) : value;
}

float ModeLayoutScale() {
    return ModeShell.getLayoutScale();
}

uint32_t WhiteAt(uint8_t alpha) {
    // Widened before the shift, because a plain uint8_t becomes a signed int and an alpha of 128
    // or more would run into its sign bit.
    return uint32_t(alpha) << 24 | 0xFFFFFFu;
}

uint32_t GreyAt(uint8_t alpha) {
    return uint32_t(alpha) << 24 | 0x808080u;
}

uint32_t YellowAt(uint8_t alpha) {
    return uint32_t(alpha) << 24 | 0xFFFF00u;
}
