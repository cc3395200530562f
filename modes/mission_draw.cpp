// The mission scene's draws: the list with its detail panel, the battle view with the mission
// counter, the result banner and window, the menus and the intro banners.
#include "engine/config.h"
#include "engine/game_profile.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/render_state.h"
#include "fighter/chara.h"
#include "modes/battle_intro.h"
#include "modes/battle_view.h"
#include "modes/mission_file_head.h"
#include "modes/mission_pictures.h"
#include "modes/mission_records.h"
#include "modes/mission_state.h"
#include "modes/mode_records.h"
#include "modes/mode_services.h"
#include "modes/mode_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// "攻略数   ： %d/%d", "最高纪录", "最高评分", "：", "？？？？？？？？？"
const char TextClearedCount[] = "\xb9\xa5\xc2\xd4\xca\xfd   \xa3\xba %d/%d";
const char TextBestResult[] = "\xd7\xee\xb8\xdf\xbc\xcd\xc2\xbc";
const char TextBestRank[] = "\xd7\xee\xb8\xdf\xc6\xc0\xb7\xd6";
const char TextColon[] = "\xa3\xba";
const char TextUnknown[] = "\xa3\xbf\xa3\xbf\xa3\xbf\xa3\xbf\xa3\xbf\xa3\xbf\xa3\xbf\xa3\xbf\xa3\xbf";
const char TextNoResult[] = "\x81\x5d";
// "任务内容", "使用角色", "限制时间", "敌方角色", "评分条件"
const char* const DetailLabels[MISSION_DETAIL_COUNT] = {
    "\xc8\xce\xce\xf1\xc4\xda\xc8\xdd", "\xca\xb9\xd3\xc3\xbd\xc7\xc9\xab",
    "\xcf\xde\xd6\xc6\xca\xb1\xbc\xe4", "\xb5\xd0\xb7\xbd\xbd\xc7\xc9\xab",
    "\xc6\xc0\xb7\xd6\xcc\xf5\xbc\xfe"};
// "▲", "▼"
const char TextUp[] = "\xa1\xf8";
const char TextDown[] = "\xa8\x8b";
// "下一次开始难度会变更"
const char TextEasierNext[] =
    "\xcf\xc2\xd2\xbb\xb4\xce\xbf\xaa\xca\xbc\xc4\xd1\xb6\xc8\xbb\xe1\xb1\xe4\xb8\xfc";
const char TextFileFault[] = "This mission's file cannot be read.";

struct FrameBox {
    float x, y, w, h;
};
// Positions and sizes are unscaled; drawWindowFrame and DrawModeText are handed the scale. The
// sprite calls take final positions, so their callers multiply by the scale themselves.
const FrameBox ListFrames[8] = {
    {52, 132, 224, 8},    {556, 132, 248, 8},   {852, 132, 120, 8},   {52, 188, 0, 336},
    {100, 188, 408, 336}, {556, 188, 248, 336}, {852, 188, 120, 336}, {52, 572, 920, 160},
};

// The id indexes the picture table unchecked and must be below MP_COUNT.
void DrawPicture(uint8_t id, float x, float y, float scale, uint32_t colour) {
    const ModePicture& p = MissionPicture(id);
    DrawSpriteScaled(x, y, &p.rect, scale, colour, 0, 0, p.texture);
}

// Up to three digit pictures from (x, y), 48 pixels apart, the highest first; the x after them.
float DrawDigits(float x, float y, uint32_t value) {
    char text[4];
    MissionCounterDigits(value, text);
    // Needs the ten digit pictures in order from MP_DIGIT_0. The value 57 at x 100 draws the 5 at
    // 100 and the 7 at 148, and returns 196.
    for (const char* c = text; *c; ++c, x += 48)
        DrawPicture(uint8_t(MP_DIGIT_0 + (*c - '0')), x, y, 1.0f, 0xFFFFFFFF);
    return x;
}

// k is the row on the screen and index the mission, which differ once the list is scrolled.
void DrawListRow(uint32_t k, uint32_t index, bool cursor, float s, uint8_t a) {
    const CGameProfile* p = GetGameProfile();
    const float y = 180 + 32 * float(k);
    const uint32_t colour = cursor ? WhiteAt(a) : GreyAt(a);
    // Missions are numbered from 1 and show two digits: index 11 gives "1" and "2". Hundreds are
    // dropped, so index 99 would read "00".
    const char tens[2] = {char('0' + (index + 1) / 10 % 10), 0}, units[2] = {char('0' + (index + 1) % 10), 0};
    DrawModeText(92, y, s, colour, tens);
    DrawModeText(114, y, s, colour, units);
    DrawModeText(150, y, s, colour, TextColon);
    const CMissionInfo& info = p->MissionInfos[index];
    // Missions open in order, so one count splits the list in three. With 5 cleared, indexes 0 to
    // 4 show their records, index 5 shows its caption without a result, and from 6 on the caption
    // is hidden too.
    if (index > p->ClearedMissionCount) {
        DrawModeText(192, y, s, colour, TextUnknown);
        DrawModeText(544, y, s, colour, TextNoResult);
        return;
    }
    DrawModeText(192, y, s, colour, info.caption);
    if (index == p->ClearedMissionCount) {
        DrawModeText(544, y, s, colour, TextNoResult);
        return;
    }
    const tag_KLDMISSIONRECORD& r = p->MissionRecords[index];
    char best[40];
    FormatMissionBest(r, info.scoringKind, best, sizeof best);
    DrawModeText(544, y, s, colour, best);
    // A mission cleared only in its easier battle is booked with MISSION_RANK_FAILED. It is shown
    // with the lowest letter of a clear.
    const uint8_t glyph = r.bestRank < MISSION_RANK_FAILED ? r.bestRank : uint8_t(MISSION_RANK_FAILED - 1);
    const ModePicture& g = MissionPicture(uint8_t(MP_SMALL_RANK_0 + glyph));
    DrawSpriteScaled(868 * s, y * s, &g.rect, s, colour, 0, 0, g.texture);
}

void DrawBanner(uint8_t id, float x, float y, float sx, float sy, float alpha) {
    const ModePicture& p = MissionPicture(id);
    // Clamped because the value becomes the top byte of the colour, where a larger one would
    // overflow. An alpha of 0.5 gives 127, over plain white.
    const uint32_t a = uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    DrawSpriteScaledXY(x, y, &p.rect, sx, sy, a << 24 | 0xFFFFFFu, 0, 1, 1, p.texture);
}

void DrawResultWindow(float s, CChara* player) {
    const CMissionMeasures m = MissionMeasuresNow();
    ModeShell.drawWindowFrame(340, 252, 344, 184, s, 255);
    CMissionResultLine lines[MISSION_RESULT_LINES];
    bool escort = false;
    const uint32_t n = MissionResultLines(MissionState.Setup, m, lines, &escort);
    for (uint32_t i = 0; i < n; ++i) {
        char label[64];
        // When the rules report an escort line it is the last one, and its label gets the name of
        // fighter 1 in front.
        if (escort && i + 1 == n && MissionState.Fighters[1])
            snprintf(label, sizeof label, "%s%s", MissionState.Fighters[1]->characterName, lines[i].label);
        else
            snprintf(label, sizeof label, "%s", lines[i].label);
        DrawLabelValue(340, 256 + 36 * float(i), s, 255, label, lines[i].value);
    }
    const uint8_t rank = ComputeMissionRank();
    // Once enough failures have brought the easier battle, a clear shows the lowest letter
    // whatever its rank, in line with what LeaveMission books.
    const uint8_t glyph =
        MissionState.FailureCount < MISSION_EASIER_AFTER ? rank : uint8_t(MISSION_RANK_FAILED - 1);
    // The large letters are five pictures; a higher number would run on into the small ones.
    const ModePicture& g = MissionPicture(uint8_t(MP_RANK_0 + std::min<uint8_t>(glyph, 4)));
    DrawSpriteScaled(424 * s, 368 * s, &g.rect, s, 0xFFFFFFFF, 0, 0, g.texture);
    const uint32_t index = MissionState.Setup.missionIndex;
    // The clear is booked only when the menu is left, so during a first clear the count still
    // equals this index and the unlock message appears. On a repeat the count is already higher.
    if (index >= GetGameProfile()->ClearedMissionCount)
        DrawCentredMessage(512, 580, s, 255, MissionUnlockMessage(index));
    (void)player;
}
} // namespace

void MissionCounterDigits(uint32_t value, char out[4]) {
    // Four bytes hold three digits and the terminator. Without the remainder, snprintf would cut
    // 1005 to its first digits, "100".
    if (value >= 1000)
        snprintf(out, 4, "%03u", unsigned(value % 1000));
    else
        snprintf(out, 4, "%u", unsigned(value));
}

void DrawRemainingCounter(const TexelRect& screen, uint32_t value) {
    const float left = float(screen.left), bottom = float(screen.bottom);
    DrawPicture(MP_REMAINING_LABEL, left + 16, bottom - 184, 1.0f, 0xFFFFFFFF);
    DrawDigits(left + 96, bottom - 200, value);
}

void DrawKillCounter(const TexelRect& screen, uint32_t value) {
    const float left = float(screen.left), bottom = float(screen.bottom);
    DrawPicture(MP_DEFEATED_LABEL, left + 16, bottom - 184, 1.0f, 0xFFFFFFFF);
    DrawDigits(left + 136, bottom - 200, value);
}

void DrawCountCounter(const TexelRect& screen, uint32_t value) {
    const float left = float(screen.left), bottom = float(screen.bottom);
    DrawPicture(MP_COUNT_LABEL, left + 16, bottom - 184, 1.0f, 0xFFFFFFFF);
    // The suffix follows the digits, so its place depends on their number: for the value 12 it
    // stands at left + 16 + 96.
    const float x = DrawDigits(left + 16, bottom - 200, value);
    DrawPicture(MP_COUNT_SUFFIX, x, bottom - 200, 1.0f, 0xFFFFFFFF);
}

void MissionDrawSelect() {
    const MissionStateRecord& m = MissionState;
    const CGameProfile* p = GetGameProfile();
    const uint8_t a = m.Flow.OverlayAlpha;
    const float s = ModeLayoutScale();
    DrawMenuBackdrop(a);
    Set2DMode();
    DrawPicture(MP_MISSION_TITLE, 32 * s, 20 * s, s, WhiteAt(a));
    for (const FrameBox& b : ListFrames)
        ModeShell.drawWindowFrame(b.x, b.y, b.w, b.h, s, a);
    const uint32_t records = p->ClearedMissionCount, count = p->MissionCount;
    char header[64];
    // The saved count can exceed the missions now in the list; the smaller one keeps the header
    // from reading, say, 33/30.
    snprintf(header, sizeof header, TextClearedCount, int(std::min(records, count)), int(count));
    DrawModeText(40, 120, s, WhiteAt(a), header);
    DrawModeText(544, 120, s, WhiteAt(a), TextBestResult);
    DrawModeText(840, 120, s, WhiteAt(a), TextBestRank);
    const float thumb = 200 + MissionScrollThumb(m.ScrollTop, records, count);
    // A filled rectangle takes whole screen pixels, so the scale is applied here. At scale 1 and a
    // thumb of 200 it spans 44 to 52 across and 200 to 224 down.
    const TexelRect bar = {int32_t(44 * s), int32_t(thumb * s), int32_t(52 * s), int32_t((thumb + 24) * s)};
    FillScreenRect(&bar, records < MISSION_LIST_ROWS ? GreyAt(a) : WhiteAt(a));
    DrawModeText(44, 180, s, m.ScrollTop > 0 ? WhiteAt(a) : GreyAt(a), TextUp);
    // The mission at index records is the furthest open one. The arrow is lit while that mission
    // lies below the last visible row.
    DrawModeText(44, 516, s, m.ScrollTop + MISSION_LIST_ROWS > records ? GreyAt(a) : WhiteAt(a), TextDown);
    // Without a mission table there are no rows or details to read.
    if (!p->MissionInfos) return;
    for (uint32_t k = 0; k < MISSION_LIST_ROWS && m.ScrollTop + k < count; ++k)
        DrawListRow(k, m.ScrollTop + k, m.ScrollTop + k == m.Flow.Cursor, s, a);
    if (m.Flow.Cursor < count) {
        const CMissionInfo& info = p->MissionInfos[m.Flow.Cursor];
        for (int i = 0; i < MISSION_DETAIL_COUNT; ++i) {
            const float y = 560 + 36 * float(i);
            DrawModeText(40, y, s, WhiteAt(a), DetailLabels[i]);
            DrawModeText(296, y, s, WhiteAt(a), TextColon);
            DrawModeText(320, y, s, WhiteAt(a), info.detailTexts[i]);
        }
    }
    if (m.FileFault) DrawCentredMessage(512, 740, s, a, TextFileFault);
    TexelRect screen;
    GetResolutionRect(&screen);
    DrawRecordsUnsavedNotice(screen, a);
}

// Needs a player: the view is drawn for slot 0, and the survive count compares the others with its
// team. The counter under the view follows the scoring kind, with the result panel drawn last,
// over both.
void MissionDrawBattleView() {
    const MissionStateRecord& m = MissionState;
    CChara* player = m.Fighters[0];
    if (!player) return;
    TexelRect screen;
    GetResolutionRect(&screen);
    DrawBattleView(MissionRoster(), 0, screen, m.Flow.AnimState != 0, m.Flow.TimeLeft, 1);
    const CBattleSetup& s = m.Setup;
    const CMissionMeasures me = MissionMeasuresNow();
    // The subtraction is unsigned, so 7 done of a target of 5 must give 0 here instead of wrapping
    // to a huge number.
    const auto left = [](uint32_t target, uint32_t done) { return done < target ? target - done : 0u; };
    switch (s.scoringKind) {
    case MISSION_KIND_SURVIVE:
        // With a single opponent a count would tell nothing, so it needs at least three entries.
        // Reserves that have not entered yet are counted as long as they have health.
        if (s.entryCount >= 3) {
            uint32_t enemies = 0;
            for (uint8_t i = 1; i < s.entryCount && i < BATTLE_MAX_FIGHTERS; ++i)
                if (const CChara* f = m.Fighters[i])
                    if (f->GetTeam() != player->GetTeam() && f->hp > 0) ++enemies;
            DrawRemainingCounter(screen, enemies);
        }
        break;
    case MISSION_KIND_DEFEATS:
        DrawKillCounter(screen, me.defeated);
        break;
    case MISSION_KIND_TARGETS:
        DrawRemainingCounter(screen, left(s.targetCount, me.targetsDestroyed));
        break;
    // The three skill kinds have consecutive numbers, so the distance from the first one, 0 to 2,
    // is the index of the skill. The count kinds below work the same way.
    case MISSION_KIND_SKILL_TARGET_1:
    case MISSION_KIND_SKILL_TARGET_1 + 1:
    case MISSION_KIND_SKILL_TARGET_1 + 2:
        DrawRemainingCounter(
            screen, left(s.targetCount, me.skillSuccesses[s.scoringKind - MISSION_KIND_SKILL_TARGET_1]));
        break;
    case MISSION_KIND_REFLECTIONS:
        DrawCountCounter(screen, me.bestReflections);
        break;
    case MISSION_KIND_SKILL_COUNT_1:
    case MISSION_KIND_SKILL_COUNT_1 + 1:
    case MISSION_KIND_SKILL_COUNT_1 + 2:
        DrawCountCounter(screen, me.skillSuccesses[s.scoringKind - MISSION_KIND_SKILL_COUNT_1]);
        break;
    default:
        break;
    }
    MissionDrawResultPanel(screen, player);
}

void MissionDrawResultPanel(const TexelRect& screen, CChara* player) {
    const CModeFlow& f = MissionState.Flow;
    // The first 4 seconds belong to the end poses; an open menu replaces the panel.
    if (MissionState.State != MISSION_AFTER_BATTLE || f.MenuOpen || f.PhaseTimer < 4000) return;
    const float s = ModeLayoutScale();
    const float t = float(f.PhaseTimer);
    const float cx = float(screen.left + screen.right) / 2, cy = float(screen.top + screen.bottom) / 2;
    const bool cleared = ComputeMissionRank() < MISSION_RANK_FAILED;
    const uint8_t id = cleared ? MP_CLEAR_BANNER : MP_FAILED_BANNER;
    const float x = cx - (cleared ? 436.0f : 448.0f), y = cy - 64.0f;
    if (t <= 4320) {
        // The banner shrinks from four times its size while it fades in: at 4160 ms u is 0.5,
        // which gives scale 2.5 at half opacity.
        const float u = (t - 4000) / 320;
        DrawBanner(id, x, y, 4 - 3 * u, 4 - 3 * u, u);
        return;
    }
    if (!cleared) {
        if (t <= 5820) {
            DrawBanner(id, x, y, 1, 1, 1);
        } else if (t <= 6340) {
            // A failure's banner leaves by stretching wide and flat: at 6140 ms v is 0.5, so it is
            // 2.5 times as wide, half as high and half opaque. Past 6340 ms nothing is drawn.
            const float v = (t - 5820) / 640;
            DrawBanner(id, x, y, 1 + 3 * v, 1 - v, 1 - v);
        }
        return;
    }
    float rise = 0;
    // The clear banner moves up to make room for the result window. At 5570 ms it has risen 112
    // units times the scale; the limit of 500 ms stops it at 224, just as the window appears.
    if (t > 5320) rise = std::min(t - 5320, 500.0f) / 500 * 224 * s;
    DrawBanner(id, x, y - rise, 1, 1, 1);
    if (t > 5820) DrawResultWindow(s, player);
}

void MissionDrawIntroOverlay() {
    DrawBattleIntroBanner(MissionState.Flow);
}

void MissionDrawBattleOverlay() {
    const MissionStateRecord& m = MissionState;
    TexelRect screen;
    GetResolutionRect(&screen);
    if (m.Flow.MenuOpen) {
        DrawBattleMenu(m.Flow, MissionMenuRows(), screen);
        // One failure short of the limit: the retry on offer is the one that brings the easier
        // battle, as LeaveMission raises the count before it compares.
        if (m.State == MISSION_AFTER_BATTLE && m.FailureCount == MISSION_EASIER_AFTER - 1 &&
            ComputeMissionRank() >= MISSION_RANK_FAILED)
            DrawCentredMessage(544, 560, ModeLayoutScale(), 255, TextEasierNext);
    } else if (m.Flow.SubState != 0) {
        // Black with the overlay's alpha in the top byte: 128 gives a half-dark screen.
        FillScreenRect(&screen, uint32_t(m.Flow.OverlayAlpha) << 24);
    }
    DrawRecordsUnsavedNotice(screen, 255);
}
