// The options pages: the settings page and the key assignment of the two local players,
// both editing the pending settings block.
#include "engine/frame_timer.h"
#include "engine/helpers/fade_step.h"
#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "shell/config_store.h"
#include "shell/confirm_overlay.h"
#include "shell/game_services.h"
#include "shell/menu_decor.h"
#include "shell/title_scene.h"
#include "shell/title_sprites.h"

namespace {
enum : uint8_t { PAGE_FADE = 15 };
enum : uint8_t {
    ROW_RESOLUTION = 0,
    ROW_FULL_SCREEN = 1,
    ROW_FRAME_RATE = 2,
    ROW_STAGE_BARRIER = 3,
    ROW_REDUCE_LOAD = 4,
    ROW_SCREEN_SHAKE = 5,
    ROW_BGM_VOLUME = 6,
    ROW_VOICE_VOLUME = 8,
    ROW_DIFFICULTY = 9,
    ROW_DEFAULTS = 10,
    ROW_KEYS_P1 = 11,
    ROW_KEYS_P2 = 12,
    ROW_OK = 14,
};
enum : uint8_t { KEYS_ROW_METHOD = 0, KEYS_ROW_DEFAULTS = 10, KEYS_ROW_BACK = 11 };
constexpr uint32_t kTickWrapMs = 510, kTickMs = 17;
constexpr ButtonMask BUTTON_1 = BUTTON_0, BUTTON_2 = BUTTON_0 << 1;

void FadeOptionsMusicOut() {
    FadeSound(TITLE_OPTIONS_MUSIC, 0, SOUND_FADE_OUT, 0, -10000, 100);
}

// Sets a setting and plays the cursor sound when it changed.
void SetValue(uint32_t* field, uint32_t value) {
    if (*field == value) return;
    *field = value;
    PlayTitleSound(TITLE_SOUND_CURSOR);
}

void SetVolume(int32_t* field, int32_t value) {
    value = value < -10000 ? -10000 : value > 0 ? 0 : value;
    if (*field == value) return;
    *field = value;
    PlayTitleSound(TITLE_SOUND_CURSOR);
}

void MoveCursor(uint8_t row) {
    if (TitleScene.cursor == row) return;
    TitleScene.cursor = row;
    PlayTitleSound(TITLE_SOUND_CURSOR);
}

// The volume step for a button held this many seconds.
int32_t VolumeStep(float held) {
    if (held > 3.0f) return 100;
    if (held > 1.0f) return 50;
    if (held >= 0.2f) return 10;
    return 1;
}

// Opens the confirm overlay on Escape and runs it while it is open: 1 while the overlay
// has the input (the page does nothing else), with *yes set in the frame it closes on yes.
bool RunConfirmOverlay(bool* yes) {
    *yes = false;
    if (IsConfirmOverlayOpen()) {
        *yes = UpdateConfirmOverlay() == -1;
        return true;
    }
    if (!IsKeyDown(DIK_ESCAPE)) return false;
    OpenConfirmOverlay();
    return true;
}

void LeaveOptions(uint8_t step) {
    TitleScene.step = step;
    TitleScene.timer = 0;
    FadeOptionsMusicOut();
}

void SettingsUpDown(ButtonMask pressed, bool shader20) {
    uint8_t row = TitleScene.cursor;
    if (pressed & BUTTON_UP) {
        if (row == ROW_RESOLUTION)
            row = ROW_OK;
        else if (row == ROW_OK)
            row = ROW_KEYS_P1;
        else if (row == ROW_REDUCE_LOAD)
            row = shader20 ? ROW_STAGE_BARRIER : ROW_FRAME_RATE;
        else
            --row;
    } else if (pressed & BUTTON_DOWN) {
        if (row == ROW_OK)
            row = ROW_RESOLUTION;
        else if (row == ROW_KEYS_P1 || row == ROW_KEYS_P2)
            row = ROW_OK;
        else if (row == ROW_FRAME_RATE)
            row = shader20 ? ROW_STAGE_BARRIER : ROW_REDUCE_LOAD;
        else
            ++row;
    }
    MoveCursor(row);
}

// A choice set by holding left (value 1) or right (value 0).
void HeldSwitch(uint32_t* field, ButtonMask held) {
    if (held & BUTTON_LEFT)
        SetValue(field, 1);
    else if (held & BUTTON_RIGHT)
        SetValue(field, 0);
}

// A value stepped within 0..last on the pressed edge of left and right.
void PressedStep(uint32_t* field, ButtonMask pressed, uint32_t last) {
    if ((pressed & BUTTON_LEFT) && *field > 0)
        SetValue(field, *field - 1);
    else if ((pressed & BUTTON_RIGHT) && *field < last)
        SetValue(field, *field + 1);
}

void SettingsLeftRight(const CPlayerInput* in, bool tick) {
    tag_KLDCONFIG* c = GetPendingConfig();
    const uint8_t row = TitleScene.cursor;
    switch (row) {
    case ROW_RESOLUTION:
        PressedStep(&c->Resolution, in->pressed, 2);
        break;
    case ROW_FULL_SCREEN:
        HeldSwitch(&c->FullScreen, in->held);
        break;
    case ROW_FRAME_RATE:
        HeldSwitch(&c->FrameRate60, in->held);
        break;
    case ROW_STAGE_BARRIER:
        HeldSwitch(&c->StageBarrier, in->held);
        break;
    case ROW_REDUCE_LOAD:
        HeldSwitch(&c->ReduceLoad, in->held);
        break;
    case ROW_SCREEN_SHAKE:
        HeldSwitch(&c->ScreenShake, in->held);
        break;
    case ROW_DIFFICULTY:
        PressedStep(&c->StoryDifficulty, in->pressed, 3);
        break;
    case ROW_KEYS_P1:
        if (in->held & BUTTON_RIGHT) MoveCursor(ROW_KEYS_P2);
        break;
    case ROW_KEYS_P2:
        if (in->held & BUTTON_LEFT) MoveCursor(ROW_KEYS_P1);
        break;
    default:
        if (row >= ROW_BGM_VOLUME && row <= ROW_VOICE_VOLUME && tick) {
            int32_t* volumes[3] = {&c->BgmVolume, &c->SeVolume, &c->VoiceVolume};
            int32_t* v = volumes[row - ROW_BGM_VOLUME];
            if (in->held & BUTTON_LEFT)
                SetVolume(v, *v - VolumeStep(in->holdTimers[2]));
            else if (in->held & BUTTON_RIGHT)
                SetVolume(v, *v + VolumeStep(in->holdTimers[3]));
        }
        break;
    }
}

void SettingsDecide() {
    TitleSceneState& t = TitleScene;
    switch (t.cursor) {
    case ROW_DEFAULTS:
        SetDefaultPendingConfig();
        PlayTitleSound(TITLE_SOUND_DECIDE);
        break;
    case ROW_KEYS_P1:
    case ROW_KEYS_P2:
        t.keysPlayer = uint8_t(t.cursor - ROW_KEYS_P1);
        t.step = 2;
        t.timer = 0;
        RevertPlayerControls(t.keysPlayer);
        PlayTitleSound(TITLE_SOUND_DECIDE);
        break;
    case ROW_OK:
        t.step = 3;
        t.timer = 0;
        PlayTitleSound(TITLE_SOUND_DECIDE);
        FadeOptionsMusicOut();
        ApplyConfig(1);
        break;
    default:
        break;
    }
}

void KeysUpDown(ButtonMask pressed, bool joystick) {
    uint8_t row = TitleScene.cursor;
    if (pressed & BUTTON_UP) {
        if (row == KEYS_ROW_METHOD || (row == KEYS_ROW_DEFAULTS && !joystick))
            row = KEYS_ROW_BACK;
        else
            --row;
    } else if (pressed & BUTTON_DOWN) {
        if (row == KEYS_ROW_BACK)
            row = joystick ? KEYS_ROW_METHOD : KEYS_ROW_DEFAULTS;
        else if (row == KEYS_ROW_METHOD && !joystick)
            row = KEYS_ROW_DEFAULTS;
        else
            ++row;
    } else {
        return;
    }
    TitleScene.cursor = row;
    PlayTitleSound(TITLE_SOUND_CURSOR);
}

// The first joystick button 0-11 down on the player's own joystick or on joystick 0 takes
// the row's entry; an entry that held that button gets the row's old one.
void AssignHeldButton(uint8_t player, uint8_t entry) {
    const uint8_t own = GetPlayerInput(player)->joystickIndex;
    for (uint8_t b = 0; b < 12; ++b) {
        if (!(own < INPUT_MAX_JOYSTICKS && IsJoystickButtonDown(own, b)) && !IsJoystickButtonDown(0, b))
            continue;
        uint8_t* map = GetPendingConfig()->KeyMap[player];
        const uint8_t old = map[entry];
        for (uint8_t e = 0; e < INPUT_MAPPED_BUTTONS; ++e)
            if (e != entry && map[e] == b) map[e] = old;
        map[entry] = b;
        return;
    }
}
} // namespace

int TitleOptionsUpdate() {
    TitleSceneState& t = TitleScene;
    TurnMenuDecor(FrameSeconds);
    switch (t.step) {
    case 0:
    case 4: {
        bool done = FadeInStep(&t.alphaB, &t.timer, PAGE_FADE);
        if (t.alphaA != 255) t.alphaA = t.alphaB;
        if (done) t.step = t.step == 0 ? 1 : 5;
        break;
    }
    case 1:
        return TitleSettingsPageUpdate();
    case 5:
        return TitleKeysPageUpdate();
    case 2:
        if (FadeOutStep(&t.alphaB, &t.timer, PAGE_FADE)) {
            t.step = 4;
            // The keys page has rows 0-11; without a joystick only 0, 10 and 11 are shown.
            if (GetJoystickCount() == 0)
                t.cursor = KEYS_ROW_DEFAULTS;
            else if (t.cursor > KEYS_ROW_BACK)
                t.cursor = KEYS_ROW_BACK;
        }
        break;
    case 3:
    case 7:
        if (FadeOutStep(&t.alphaB, &t.timer, PAGE_FADE)) {
            StartTitleMusic();
            t.step = 0;
            t.subState = TITLE_MENU;
            t.alphaA = t.alphaB;
            t.cursor = uint8_t(TitleEntryCount() - 2);
        }
        break;
    case 6:
        if (FadeOutStep(&t.alphaB, &t.timer, PAGE_FADE)) {
            t.step = 0;
            t.cursor = uint8_t(ROW_KEYS_P1 + t.keysPlayer);
        }
        break;
    default:
        break;
    }
    return 0;
}

int TitleSettingsPageUpdate() {
    TitleSceneState& t = TitleScene;
    // The 510 ms tick: the key-settings cursor blinks by it, held volumes step every 17 ms.
    const uint32_t before = t.timer;
    t.timer += FrameMs;
    const bool tick = t.timer / kTickMs != before / kTickMs;
    if (t.timer >= kTickWrapMs) t.timer = 0;

    bool yes;
    if (RunConfirmOverlay(&yes)) {
        if (yes) LeaveOptions(3);
        return 0;
    }
    const CPlayerInput* in = GetPlayerInput(0);
    SettingsUpDown(in->pressed, GameServices.HasShader20() != 0);
    SettingsLeftRight(in, tick);
    if (in->pressed & BUTTON_1) {
        SettingsDecide();
    } else if (in->pressed & BUTTON_2) {
        LeaveOptions(3);
        PlayTitleSound(TITLE_SOUND_CANCEL);
    }
    return 0;
}

int TitleKeysPageUpdate() {
    TitleSceneState& t = TitleScene;
    bool yes;
    if (RunConfirmOverlay(&yes)) {
        if (yes) LeaveOptions(uint8_t(t.step + 2));
        return 0;
    }
    const uint8_t player = t.keysPlayer;
    const ButtonMask pressed = GetPlayerInput(player)->pressed | GetPlayerInput(0)->pressed;
    const ButtonMask held = GetPlayerInput(player)->held | GetPlayerInput(0)->held;
    const bool joystick = GetJoystickCount() != 0;
    KeysUpDown(pressed, joystick);
    tag_KLDCONFIG* c = GetPendingConfig();
    if (t.cursor == KEYS_ROW_METHOD && joystick) {
        if (held & BUTTON_LEFT)
            SetValue(&c->UseKeyboard[player], 0);
        else if (held & BUTTON_RIGHT)
            SetValue(&c->UseKeyboard[player], 1);
    } else if (t.cursor >= 1 && t.cursor <= 9) {
        AssignHeldButton(player, KeysRowEntries[t.cursor - 1]);
    }
    if (pressed & BUTTON_1) {
        if (t.cursor == KEYS_ROW_BACK) {
            t.step = 6;
            ApplyPlayerControls(player, 1);
            PlayTitleSound(TITLE_SOUND_DECIDE);
        } else if (t.cursor == KEYS_ROW_DEFAULTS) {
            ResetKeyMap(player, 1);
            PlayTitleSound(TITLE_SOUND_DECIDE);
        }
    } else if ((pressed & BUTTON_2) && (t.cursor == KEYS_ROW_DEFAULTS || t.cursor == KEYS_ROW_BACK)) {
        t.step = 6;
        PlayTitleSound(TITLE_SOUND_CANCEL);
    }
    return 0;
}
