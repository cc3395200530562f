// Drawing the options pages: the background, the two turning decoration planes and the
// settings or keys page with the selected row and the current choices in white.
#include "engine/graphics/camera.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/render_state.h"
#include "engine/input/input.h"
#include "platform/gfx/gfx.h"
#include "shell/config_store.h"
#include "shell/menu_decor.h"
#include "shell/title_scene.h"
#include "shell/title_sprites.h"

namespace {
constexpr uint32_t kGrey = 0x808080, kWhite = 0xFFFFFF;

uint32_t PageColour(bool white) {
    return uint32_t(TitleScene.alphaB) << 24 | (white ? kWhite : kGrey);
}

void DrawAt(const TitleSprite& s, float dx, float dy, bool white, uint16_t texture = TITLE_TEXTURE) {
    DrawTitleSprite(s.x + dx, s.y + dy, &s.rect, PageColour(white), texture);
}

void DrawDecorPlanes(uint8_t alphaA) {
    Set3DMode();
    CkldVector3 eye = CkldVector3::Make(0.0f, 1.0f, 0.0f), target = CkldVector3::Make(0.0f, 1.0f, 1.0f);
    CkldVector3 up = CkldVector3::Make(0.0f, 1.0f, 0.0f);
    SetupCamera(0, 1, &eye, &target, &up, 0);
    SetDeviceRenderState(GFXRS_ZWRITEENABLE, 0);
    const uint32_t colour = uint32_t(alphaA) * 160 / 255 << 24 | kWhite;
    const uint16_t textures[MENU_DECOR_COUNT] = {TITLE_DECOR_TEXTURE_A, TITLE_DECOR_TEXTURE_B};
    for (uint32_t i = 0; i < MENU_DECOR_COUNT; ++i) {
        CkldMatrix world = MenuDecorMatrix(i, 14.0f);
        DrawSprite3D(&world, nullptr, colour, textures[i]);
    }
    SetDeviceRenderState(GFXRS_ZWRITEENABLE, 1);
}

uint32_t SettingValue(const tag_KLDCONFIG& c, uint8_t row) {
    switch (row) {
    case 0:
        return c.Resolution;
    case 1:
        return c.FullScreen;
    case 2:
        return c.FrameRate60;
    case 3:
        return c.StageBarrier;
    case 4:
        return c.ReduceLoad;
    case 5:
        return c.ScreenShake;
    case 9:
        return c.StoryDifficulty;
    default:
        return 0;
    }
}

void DrawVolumeRow(const tag_KLDCONFIG& c, uint8_t row, bool selected) {
    const int32_t volumes[3] = {c.BgmVolume, c.SeVolume, c.VoiceVolume};
    const uint32_t k = row - 6u;
    const float dy = kVolumeRowStep * float(k);
    DrawAt(VolumeWord, 0, dy, selected);
    DrawAt(VolumeFrame, 0, dy, true);
    int32_t v = volumes[k] < -10000 ? -10000 : volumes[k] > 0 ? 0 : volumes[k];
    TexelRect bar = VolumeBar.rect;
    bar.right = bar.left + int32_t(float(v + 10000) / 10000.0f * 256.0f);
    DrawTitleSprite(VolumeBar.x, VolumeBar.y + dy, &bar, PageColour(true), TITLE_TEXTURE);
}

void DrawKeySettingsRow(uint8_t row, bool selected) {
    const float dx = kKeySettingsStep * float(row - 11);
    DrawAt(KeySettingsWord, dx, 0, selected);
    // The cursor blinks with the 510 ms tick.
    if (selected && TitleScene.timer >= 255) DrawAt(KeySettingsCursor, dx, 0, true);
}
} // namespace

void TitleOptionsDraw() {
    const TitleSceneState& t = TitleScene;
    Set2DMode();
    DrawSpriteStretched(nullptr, &OptionsBackground, uint32_t(t.alphaA) << 24 | kWhite, 0,
                        TITLE_SELECT_TEXTURE);
    DrawDecorPlanes(t.alphaA);
    Set2DMode();
    if (t.step > 3)
        TitleKeysPageDraw();
    else
        TitleSettingsPageDraw();
}

void TitleSettingsPageDraw() {
    const tag_KLDCONFIG& c = *GetPendingConfig();
    DrawAt(SettingsTitle, 0, 0, true, TITLE_SELECT_TEXTURE);
    for (uint8_t row = 0; row < SETTINGS_ROW_COUNT; ++row) {
        const TitleSettingsRow& r = SettingsRows[row];
        if (!r.drawn) continue;
        const bool selected = TitleScene.cursor == row;
        DrawAt(r.label, 0, 0, selected);
        const uint32_t value = SettingValue(c, row);
        for (uint32_t i = 0; i < r.choiceCount; ++i)
            DrawAt(r.choices[i].sprite, 0, 0, r.choices[i].value == value);
        if (row >= 6 && row <= 8) DrawVolumeRow(c, row, selected);
        if (row == 11 || row == 12) DrawKeySettingsRow(row, selected);
    }
}

void TitleKeysPageDraw() {
    const tag_KLDCONFIG& c = *GetPendingConfig();
    const uint8_t player = TitleScene.keysPlayer < 2 ? TitleScene.keysPlayer : 0;
    DrawAt(KeysPlayerTitles[player], 0, 0, true, TITLE_SELECT_TEXTURE);
    DrawAt(KeysTitle, 0, 0, true, TITLE_SELECT_TEXTURE);
    const bool joystick = GetJoystickCount() != 0;
    for (uint8_t row = 0; row < KEYS_ROW_COUNT; ++row) {
        if (row >= 1 && row <= 9 && !joystick) continue;
        const TitleSprite& label = KeysRows[row];
        DrawAt(label, 0, 0, TitleScene.cursor == row);
        if (row == 0) {
            for (const TitleChoice& choice : KeysMethodChoices)
                DrawAt(choice.sprite, 0, 0, choice.value == c.UseKeyboard[player]);
        } else if (row <= 9) {
            DrawTitleSprite(kKeysButtonWordX, label.y, &KeysButtonWord, PageColour(true), TITLE_TEXTURE);
            const uint8_t button = c.KeyMap[player][KeysRowEntries[row - 1]];
            if (button < KEYS_BUTTON_NUMBERS)
                DrawTitleSprite(kKeysButtonNumberX, label.y, &KeysButtonNumbers[button], PageColour(true),
                                TITLE_TEXTURE);
        }
    }
}
