// The title scene's records, its task callbacks and the steps its sub-states share.
#include "shell/title_scene.h"
#include "battle/effect_instance.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/resource_tables.h"
#include "engine/graphics/text_texture.h"
#include "engine/movie/movie_player.h"
#include "engine/sound/sound.h"
#include "engine/task_list.h"
#include "platform/sys/sys.h"
#include "shell/config_store.h"
#include "shell/game.h"
#include "shell/index_files.h"
#include "shell/scene_draw.h"
#include "shell/scene_switch.h"
#include "shell/title_sprites.h"

namespace {
enum : uint8_t { TITLE_MOVIE = 0 };
enum : uint8_t { NO_SCENE = 0xFF };

// The index is TitleScene.subState, so the order has to stay that of TITLE_LOGO, TITLE_MENU and
// TITLE_OPTIONS.
const SceneStateHandler TitleStateTable[TITLE_SUBSTATE_COUNT] = {TitleLogoUpdate, TitleMenuUpdate,
                                                                 TitleOptionsUpdate};

// The slot counters before the title stage took its slots, so that a second pick reuses them.
uint16_t stageCounters[5];

void ClearTextCache() {
    if (CTextTexture* text = GetTextTexture()) text->ClearCache();
}

// The pointer is cleared after the release, so a second call does nothing; both a new pick and the
// end of the scene come through here.
void ReleaseTitleStage() {
    if (!TitleScene.stage) return;
    TitleScene.stage->ReleaseResources();
    TitleScene.stage = nullptr;
}
} // namespace

TitleSceneState TitleScene = {};
uint32_t TitleLogoSeen = 0;

void InitTitleScene() {
    // The cleared record starts the scene at TITLE_LOGO, step 0, with the ring still and no stage.
    // TitleLogoSeen lies outside it and so keeps its value from one visit to the next.
    TitleScene = TitleSceneState{};
    CPackFile* packs = GetPackFiles();
    LoadTexturePack(&packs[PACK_GAMEDATA], "Texture\\Title\\Message_01.dds", TITLE_MESSAGE_TEXTURE);
    LoadTexturePack(&packs[PACK_GAMEDATA], "Texture\\Title\\Title_01.dds", TITLE_TEXTURE);
    LoadStreamPack(&packs[PACK_SOUNDDATA], "Sound\\Title\\Bgm_Title.ogg", TITLE_MUSIC, 1);
    SetSoundMasterVolume(TITLE_MUSIC, GetBgmVolume());
    AddTask(1, TitleUpdate, TitleRelease, TitleDraw);
}

void TitleUpdate(CTaskNode* node) {
    RunSceneUpdate(node, TitleStateTable, TITLE_SUBSTATE_COUNT, TitleScene.subState, SCENE_TITLE);
}

void TitleDraw(CTaskNode*) {
    switch (TitleScene.subState) {
    case TITLE_LOGO:
        TitleLogoDraw();
        break;
    case TITLE_MENU:
        TitleMenuDraw();
        break;
    case TITLE_OPTIONS:
        TitleOptionsDraw();
        break;
    default:
        break;
    }
}

void TitleRelease(CTaskNode*) {
    KillAllEffects();
    ReleaseTitleStage();
    FreeTexture(TITLE_MESSAGE_TEXTURE);
    FreeTexture(TITLE_TEXTURE);
    FreeSound(TITLE_MUSIC);
}

uint8_t TitleEntryCount() {
    uint8_t n = GetGameProfile()->TitleMenuCount;
    // Before the unlock lists are built the menu has its short form.
    return n == 8 ? 8 : 6;
}

uint8_t TitleEntryScene(uint8_t entry) {
    static const uint8_t Scenes[6] = {3, 1, 2, SCENE_NETWORK, 5, 6};
    // The + 2 leaves out the last two places: with 6 entries, 0 to 3 have a scene and 4 and 5 give
    // NO_SCENE; with 8 entries, 0 to 5 use the whole table.
    return entry + 2 < TitleEntryCount() ? Scenes[entry] : uint8_t(NO_SCENE);
}

uint8_t TitleEntryLabel(uint8_t entry) {
    uint8_t n = TitleEntryCount();
    // With 6 entries, entry 5 shows label 7 and entry 4 label 6, so labels 4 and 5 are passed
    // over; with 8, each entry shows the label of its own number.
    if (entry + 1 == n) return TITLE_LABEL_QUIT;
    if (entry + 2 == n) return TITLE_LABEL_OPTIONS;
    return entry < TITLE_LABEL_OPTIONS ? entry : uint8_t(TITLE_LABEL_OPTIONS);
}

float TurnTitleRing() {
    TitleSceneState& t = TitleScene;
    if (t.ringDirection != RING_NEXT && t.ringDirection != RING_PREVIOUS) return 0.0f;
    const uint8_t n = TitleEntryCount();
    const float between = 360.0f / float(n);
    // The whole-number division turns the ring 8 degrees for each full 17 of the timer. With 6
    // entries a step is 60 degrees: a timer of 119 gives 56 and the ring keeps turning, 136 gives
    // 64 and ends the turn.
    const float turn = float(t.ringTimer / 17) * 8.0f;
    if (turn < between) return turn;
    t.ringTimer = 0;
    if (t.ringDirection == RING_NEXT)
        t.cursor = uint8_t(t.cursor + 1 >= n ? 0 : t.cursor + 1);
    else
        t.cursor = uint8_t(t.cursor == 0 ? n - 1 : t.cursor - 1);
    t.ringDirection = RING_STILL;
    return 0.0f;
}

void PlayTitleSound(uint16_t id) {
    PlaySound(id, 0, 0, 1);
}

void PickTitleStage() {
    CGameProfile* p = GetGameProfile();
    // A stage picked before (the logos were skipped after the first pick) gives its slots back.
    if (TitleScene.stage) {
        // The old stage has to let go before the counters move back, or the new one could be
        // loaded into slots still in use.
        ReleaseTitleStage();
        for (int i = 0; i < 5; ++i)
            p->ResourceSlotCounters[i] = stageCounters[i];
    }
    if (p->SelectableStageCount == 0) return;
    uint8_t index = p->SelectableStageList[uint32_t(SysRand()) % p->SelectableStageCount];
    for (int i = 0; i < 5; ++i)
        stageCounters[i] = p->ResourceSlotCounters[i];
    // A stage that cannot be had leaves the menu without one.
    if (!LoadStage(index)) return;
    TitleScene.stage = GetStage(index);
}

void StartTitleMusic() {
    // With the opening movie on, the title music plays once; else it loops from the start.
    PlayStream(TITLE_MUSIC, 0, GetConfig()->PlayMovie ? -1.0f : 0.0f);
    FadeSound(TITLE_MUSIC, 0, SOUND_FADE_IN, -10000, 0, 200);
}

// Both ways into the menu set step to 0 so that its steps run from the start. This one also
// changes the sub-state and frees the logo music; ReturnToTitleMenu leaves the sub-state alone and
// stops the movie instead.
void EnterTitleMenu() {
    StartTitleMusic();
    FreeSound(TITLE_LOGO_MUSIC);
    TitleScene.subState = TITLE_MENU;
    TitleScene.step = 0;
    TitleLogoSeen = 1;
    ClearTextCache();
}

void ReturnToTitleMenu() {
    StartTitleMusic();
    TitleScene.step = 0;
    StopMovie(TITLE_MOVIE);
    ClearTextCache();
}

int TitleMovieEnded() {
    CMoviePlayer* m = GetMoviePlayer(TITLE_MOVIE);
    // A missing player counts as ended, so a wait for the movie cannot hang on it.
    return !m || m->GetCurrentPosition() >= m->GetStopTime();
}

void StartTitleMovie() {
    PlayMovie(TITLE_MOVIE);
    ClearTextCache();
}

void DrawTitleMovieFrame() {
    CMoviePlayer* m = GetMoviePlayer(TITLE_MOVIE);
    CTextTexture* text = GetTextTexture();
    if (!GetConfig()->PlayMovie || !m || !text) return;
    const uint8_t* frame = m->GetFrame();
    if (!frame) return;
    text->UploadRGB24(uint32_t(m->GetWidth()), uint32_t(m->GetHeight()), frame, 0);
    TexelRect area = {0, 0, m->GetWidth(), m->GetHeight()};
    text->DrawQuadStretched(nullptr, &area, 0xFFFFFFFF, 0);
}

void DrawTitleSprite(float x, float y, const TexelRect* rect, uint32_t colour, uint16_t texture) {
    // Position and size take the same scale: at 0.5 the layout point (600, 400) is drawn at (300,
    // 200) with the sprite half as large.
    const float s = GetLayoutScale();
    DrawSpriteScaled(x * s, y * s, rect, s, colour, 0, 0, texture);
}
