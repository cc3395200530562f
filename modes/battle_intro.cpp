// The shared battle intro.
#include "modes/battle_intro.h"
#include "battle/effect_instance.h"
#include "battle/key_interpolation.h"
#include "battle/stage_file.h"
#include "engine/config.h"
#include "engine/frame_timer.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/primitives.h"
#include "engine/helpers/fade_step.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "modes/battle_load.h"
#include "modes/battle_pictures.h"
#include "modes/mode_scene.h"
#include "platform/sys/sys.h"

#include <algorithm>

namespace {
// Must match the time of the last entry in BattleIntroCameraKeys; change the two together.
constexpr float kSweepEnd = 4.5f; // the last key's time

CChara* At(const CBattleRoster& r, uint8_t i) {
    return r.role(i) != ROLE_OUT ? r.fighters[i] : nullptr;
}

void StartSweep(const CBattleRoster& r, const CIntroRules& rules) {
    for (uint8_t i = 0; i < r.count; ++i) {
        CChara* f = At(r, i);
        if (!f) continue;
        const uint8_t line = rules.introLine ? rules.introLine(i) : 0xFF;
        if (line != 0xFF) f->PlayVoice(line);
        // Motion 0 means there is no entry pose for this role, and the fighter keeps the motion it
        // has.
        const uint8_t pose = f->GetMotionTable()[rules.poseRole];
        if (pose != 0) f->SetMotion(pose, 0, 0);
    }
}

// The cameras along the track and the entry poses; true when the sweep is over (or skipped).
bool Sweep(CModeFlow* flow, const CBattleRoster& r) {
    flow->PhaseTimer += GetFrameMs();
    const float t = float(flow->PhaseTimer) / 1000.0f;
    float voice = 0;
    CCameraKey key{};
    // The time is capped at the last key, so the camera rests there while a voice line runs past
    // 4.5 seconds.
    InterpolateKeys(BattleIntroCameraKeys, INTRO_CAMERA_KEYS, std::min(t, kSweepEnd), &key);
    for (uint8_t i = 0; i < r.count; ++i) {
        CChara* f = At(r, i);
        if (!f || r.role(i) != ROLE_HUMAN) continue;
        f->PlaceCamera(r.camera(i), key.a.x, key.a.y, key.a.z, &key.b, uint32_t(key.c), nullptr);
        // Only fighters played by humans get this far, so a computer fighter's line does not hold
        // up the sweep.
        voice = std::max(voice, f->voicePriority);
    }
    for (uint8_t i = 0; i < r.count; ++i)
        if (CChara* f = At(r, i)) f->UpdateIntroPose(float(flow->PhaseTimer) * 0.001f);
    // A press on pad 0 ends the sweep at once, even in the middle of a line.
    return (t >= kSweepEnd && voice <= 0) || PadPressed(0) != 0;
}

// Black: the announcer pair drawn, the cameras behind their fighters, everyone standing.
void TakePlaces(CModeFlow* flow, const CBattleRoster& r) {
    // The pair stays in Cursor until the go call, so both voices match: a draw of 5 plays sound
    // 117 now and 135 later.
    flow->Cursor = uint32_t(SysRand() % ANNOUNCER_PAIRS);
    PlaySound(uint16_t(READY_VOICE_FIRST + flow->Cursor), 0, 0, 1);
    for (uint8_t i = 0; i < r.count; ++i) {
        CChara* f = At(r, i);
        if (!f) continue;
        if (r.role(i) == ROLE_HUMAN) {
            flow->AnimState = 0;
            CBattleCamera* camera = r.camera(i);
            // The yaw is set before the snap so that the camera is placed behind the fighter's
            // present facing.
            camera->angles.y = f->GetFacing()->y;
            f->SnapBattleCamera(camera, r.stage);
        }
        f->SetMotion(f->GetMotionTable()[0], 1, 0);
        f->UpdateIntroPose(-1.0f);
    }
}

void DrawBanner(const ModePicture& p, float x, float y, float sx, float sy, float alpha) {
    // Clamped first because converting a negative float to unsigned is undefined. An alpha of 0.5
    // becomes 127, which goes into the colour's top byte.
    const uint32_t a = uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    DrawSpriteScaledXY(x, y, &p.rect, sx, sy, a << 24 | 0xFFFFFFu, 0, 1, 1, p.texture);
}
} // namespace

bool StepBattleIntro(CModeFlow* flow, const CBattleRoster& r, const CIntroRules& rules) {
    if (r.stage) r.stage->Update();
    UpdateEffects();
    for (uint8_t i = 0; i < r.count; ++i)
        if (CChara* f = At(r, i)) {
            f->UpdateGauges(0);
            f->UpdateAnimRate();
            f->UpdatePose();
        }
    switch (flow->SubState) {
    case INTRO_FADE_IN:
        // The step fades out the black overlay, so the picture fades in.
        if (FadeOutStep(&flow->OverlayAlpha, &flow->PhaseTimer, MODE_FADE_STEP)) {
            StartSweep(r, rules);
            flow->SubState = INTRO_SWEEP;
        }
        break;
    case INTRO_SWEEP:
        if (Sweep(flow, r)) {
            // The sweep used this timer as its clock, and the fade that follows counts with the
            // same one.
            flow->PhaseTimer = 0;
            if (rules.endIntroLines) rules.endIntroLines();
            flow->SubState = INTRO_TO_BLACK;
        }
        break;
    case INTRO_TO_BLACK:
        if (FadeInStep(&flow->OverlayAlpha, &flow->PhaseTimer, MODE_FADE_STEP)) {
            // Done only at full black, which hides the jump of cameras and fighters.
            TakePlaces(flow, r);
            flow->SubState = INTRO_FROM_BLACK;
        }
        break;
    case INTRO_FROM_BLACK:
        if (FadeOutStep(&flow->OverlayAlpha, &flow->PhaseTimer, MODE_FADE_STEP)) flow->SubState = INTRO_READY;
        break;
    case INTRO_READY:
        flow->PhaseTimer += GetFrameMs();
        if (flow->PhaseTimer >= INTRO_GO_VOICE_MS) {
            PlaySound(uint16_t(GO_VOICE_FIRST + flow->Cursor % ANNOUNCER_PAIRS), 0, 0, 1);
            flow->SubState = INTRO_GO;
        }
        break;
    case INTRO_GO:
        flow->PhaseTimer += GetFrameMs();
        // The timer is not reset at the go call, so this sub-state runs from 1960 to 2600 ms.
        if (flow->PhaseTimer >= INTRO_END_MS) {
            flow->PhaseTimer = 0;
            flow->Cursor = 0;
            // 0 is also the intro's own first sub-state, so the caller must change state on true
            // or the intro starts over.
            flow->SubState = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void DrawBattleIntroBanner(const CModeFlow& flow) {
    TexelRect screen;
    GetResolutionRect(&screen);
    // While any black is left, the overlay alone is drawn and the banners wait.
    if (flow.OverlayAlpha != 0) {
        FillScreenRect(&screen, uint32_t(flow.OverlayAlpha) << 24);
        return;
    }
    if (flow.SubState < INTRO_READY) return;
    const float w = float(screen.right), h = float(screen.bottom), t = float(flow.PhaseTimer);
    const ModePicture& ready = BattlePicture(BP_READY);
    const float rx = w / 2 - 208, ry = h / 2 - 64;
    // The ready banner unfolds from thin and tall to its normal size: at 160 ms u is 0.5, giving
    // half width, 2.5 times the height and half alpha.
    if (t <= 320) {
        const float u = t / 320;
        DrawBanner(ready, rx, ry, u, 4 - 3 * u, u);
    } else if (t <= 1320) {
        DrawSprite(rx, ry, &ready.rect, 0xFFFFFFFF, 0, ready.texture);
    } else if (t <= 1640) {
        // It leaves the opposite way, stretching to four times its width while flattening to
        // nothing.
        const float u = (t - 1320) / 320;
        DrawBanner(ready, rx, ry, 1 + 3 * u, 1 - u, 1 - u);
    } else if (t > 1960) {
        const ModePicture& go = BattlePicture(BP_GO);
        // Five copies start 80 ms apart, each growing and fading for 320 ms. At 2120 ms the first
        // has u 0.5, the second 0.25, the third 0, and the other two are skipped. The last ends at
        // 2600, together with the intro.
        for (int k = 0; k < 5; ++k) {
            const float tk = t - 80.0f * float(k);
            if (tk < 1960 || tk > 2280) continue;
            const float u = (tk - 1960) / 320;
            DrawBanner(go, w / 2 - 144, h / 2 - 64, 1 + 3 * u, 1 + 3 * u, 1 - u);
        }
    }
}
