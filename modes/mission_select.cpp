// The mission list: its music and fades, the cursor over the selectable missions, and the read
// of the chosen mission's battle.
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/helpers/fade_step.h"
#include "engine/pack_file.h"
#include "engine/sound/sound.h"
#include "engine/token_reader.h"
#include "modes/mission_file_head.h"
#include "modes/mission_state.h"
#include "modes/mode_services.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Runs the mission list as a small state machine: fade in with the music, read the pad, then fade
// out into a battle or back to the title. A chosen mission is read only after the fade-out, when
// ReadMissionBattle fills MissionState.Setup from the pack; success moves State on to loading,
// failure fades the list in again with a notice. The cursor and scroll helpers work only on the
// values passed in, with the number of records limiting how far the cursor goes.
enum : uint8_t { LIST_FADE_IN = 0, LIST_INPUT = 1, LIST_TO_BATTLE = 2, LIST_LEAVE = 3 };
constexpr float kThumbTravel = 284.0f;

// The last mission the cursor reaches: the first without a record, or the last of the list.
uint32_t LastSelectable(uint32_t records, uint32_t count) {
    // Needs a count of at least 1, since 0 - 1 would wrap to the largest value; both callers
    // return first on an empty list. With 5 records of 20 missions the result is index 5, with 20
    // of 20 it is 19.
    return std::min(records, count - 1);
}
} // namespace

void MissionCursorUp(uint32_t* cursor, uint32_t* scrollTop, uint32_t records, uint32_t count) {
    if (count == 0) return;
    if (*cursor == 0) {
        *cursor = LastSelectable(records, count);
        // Wrapping to mission 15 from a scroll top of 0 sets the top to 5, so rows 5 to 15 show
        // and the cursor sits in the last one.
        if (*cursor >= *scrollTop + MISSION_LIST_ROWS) *scrollTop = *cursor - (MISSION_LIST_ROWS - 1);
    } else {
        --*cursor;
        // A step up can only leave the window at its top edge, so the bottom needs no test here.
        if (*cursor < *scrollTop) *scrollTop = *cursor;
    }
}

void MissionCursorDown(uint32_t* cursor, uint32_t* scrollTop, uint32_t records, uint32_t count) {
    if (count == 0) return;
    // Index `records` is the first mission without a record, so the cursor may stand on it but not
    // go past it.
    if (*cursor >= records || *cursor >= count - 1) {
        *cursor = 0;
        *scrollTop = 0;
    } else {
        ++*cursor;
        if (*cursor >= *scrollTop + MISSION_LIST_ROWS) *scrollTop = *cursor - (MISSION_LIST_ROWS - 1);
    }
}

float MissionScrollThumb(uint32_t scrollTop, uint32_t records, uint32_t count) {
    // Up to 10 records make at most 11 missions selectable, and those fit the rows without
    // scrolling.
    if (records < MISSION_LIST_ROWS) return 0;
    // How far the list can scroll; none (exactly 11 missions) keeps the thumb at the top.
    const int64_t range = std::min(int64_t(count) - int64_t(MISSION_LIST_ROWS), int64_t(records) - 10);
    // Also keeps the division below from a zero range; the range is signed so that a short list
    // gives a negative number, not a huge one.
    if (range <= 0) return 0;
    // With 21 missions and 20 records the range is 10, so a scroll top of 5 puts the thumb at 142,
    // half of its travel.
    return float(std::min<int64_t>(scrollTop, range)) * kThumbTravel / float(range);
}

bool ReadMissionBattle(uint32_t missionIndex, int block) {
    const CGameProfile* p = GetGameProfile();
    if (missionIndex >= p->MissionCount || !p->MissionInfos) return false;
    const CPackFile& pack = GetPackFiles()[PACK_MISSIONDATA];
    const tag_KLDPACKENTRY* entry = pack.FindEntry(p->MissionInfos[missionIndex].fileName);
    if (!entry) return false;
    const uint32_t size = entry->size;
    // The buffer belongs to this function from here on and is freed below whether or not the parse
    // succeeds.
    uint8_t* bytes = pack.ReadEntry(entry);
    if (!bytes) return false;
    CTokenReader reader;
    CBattleSetup& setup = MissionState.Setup;
    setup.missionIndex = missionIndex;
    // Stays 0 when the reader cannot load the bytes, so that case returns false like a failed
    // parse.
    int ok = 0;
    if (reader.LoadMemory(bytes, size))
        ok = block == 1 ? ReadFirstBattleSetup(&reader, &setup) : ReadSecondBattleSetup(&reader, &setup);
    reader.Free();
    free(bytes);
    return ok == 1;
}

int MissionUpdateSelect() {
    MissionStateRecord& m = MissionState;
    CModeFlow& f = m.Flow;
    TurnMenuBackdrop();
    const CGameProfile* p = GetGameProfile();
    switch (f.SubState) {
    case LIST_FADE_IN:
        // The fade takes many calls; the flag lets only the first of them start the music.
        if (!m.MusicStarted) {
            FadeSound(SOUND_SELECT_MUSIC, 0, SOUND_FADE_IN, -10000, 0, 500);
            PlayStream(SOUND_SELECT_MUSIC, 0, kSelectMusicLoopStart);
            m.MusicStarted = 1;
        }
        if (FadeInStep(&f.OverlayAlpha, &f.PhaseTimer, MODE_FADE_STEP)) f.SubState = LIST_INPUT;
        break;
    case LIST_INPUT: {
        // While the confirmation is open it takes all input, so the list behind it does not move.
        if (ModeShell.isConfirmOverlayOpen()) {
            if (ModeShell.updateConfirmOverlay() == -1) f.SubState = LIST_LEAVE;
            break;
        }
        const ButtonMask pressed = PadPressed(0);
        const uint32_t records = p->ClearedMissionCount, count = p->MissionCount;
        if (pressed & PAD_UP) {
            MissionCursorUp(&f.Cursor, &m.ScrollTop, records, count);
            PlayMenuSound(SOUND_CURSOR);
            m.FileFault = 0;
        } else if (pressed & PAD_DOWN) {
            MissionCursorDown(&f.Cursor, &m.ScrollTop, records, count);
            PlayMenuSound(SOUND_CURSOR);
            m.FileFault = 0;
        }
        // Tested after the cursor has moved, so up or down pressed together with confirm chooses
        // the newly reached mission. Confirm wins over cancel, and cancel over Escape.
        if ((pressed & PAD_CONFIRM) && count > 0)
            f.SubState = LIST_TO_BATTLE;
        else if (pressed & PAD_CANCEL)
            f.SubState = LIST_LEAVE;
        else if (EscapeDown())
            ModeShell.openConfirmOverlay();
        break;
    }
    case LIST_TO_BATTLE:
        if (!FadeOutStep(&f.OverlayAlpha, &f.PhaseTimer, MODE_FADE_STEP)) break;
        StopSoundAll(SOUND_SELECT_MUSIC);
        if (!ReadMissionBattle(f.Cursor, 1)) {
            // A mission file that is missing or holds no battle: back to the list with a notice.
            m.FileFault = 1;
            // The music was stopped above, so the flag is cleared to let the fade-in start it
            // again. The cursor and scroll top keep their places.
            m.MusicStarted = 0;
            f.SubState = LIST_FADE_IN;
            break;
        }
        m.FailureCount = 0;
        m.MusicStarted = 0;
        // The flow is shared with the later states, where the cursor is a menu row. The chosen
        // mission is already kept in Setup.missionIndex.
        f.Cursor = 0;
        m.ScrollTop = 0;
        f.SubState = 0;
        m.State = MISSION_LOAD;
        break;
    case LIST_LEAVE:
        // The -1 reaches RunModeSceneState, which removes the task and changes the scene.
        if (FadeOutStep(&f.OverlayAlpha, &f.PhaseTimer, MODE_FADE_STEP)) return -1;
        break;
    default:
        break;
    }
    return 0;
}
