// The event player: one event of the story's list per frame in the scenes before and after a
// battle, the fades around them, the battle-rules card and the hand-over to the battle or to
// the next stage.
#include "battle/battle_music.h"
#include "battle/effect_instance.h"
#include "battle/stage_file.h"
#include "engine/data_packs.h"
#include "engine/frame_timer.h"
#include "engine/graphics/resource_tables.h"
#include "engine/helpers/fade_step.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "modes/battle_load.h"
#include "modes/battle_reset.h"
#include "modes/story_pictures.h"
#include "modes/story_state.h"
#include "modes/story_syntax.h"

#include <cmath>

namespace {
constexpr float kActorTurnRate = 540.0f; // degrees per second
constexpr int32_t kSilence = -10000;     // hundredths of a decibel
// "The story's events are damaged: the event list breaks off before the stage ends."
const char kLostPlaceMessage[] =
    "\xBE\xE7\xB1\xBE\xCA\xC2\xBC\xFE\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xBA\xCA\xC2\xBC\xFE\xC1\xD0\xB1\xED\xD4\xDA"
    "\xB9\xD8\xBF\xA8\xBD\xE1\xCA\xF8\xC7\xB0\xD6\xD0\xB6\xCF\xA1\xA3";

// The events advance: the next one runs in the next frame.
void Advance() {
    ++StoryState.Script.eventCursor;
}

// A timed event: true (timer reset) once its seconds have passed.
bool TimeUp(float seconds) {
    StoryState.EventTimer += GetFrameMs();
    if (seconds * 1000.0f > float(StoryState.EventTimer)) return false;
    StoryState.EventTimer = 0;
    return true;
}

// One step of an actor toward its target; true once it stands there.
bool WalkActor(const CStoryMoveArgs& m) {
    CChara* f = StoryActor(m.actor);
    if (!f) return true;
    CkldVector3 d =
        CkldVector3::Make(m.target.x - f->position.x, m.target.y - f->position.y, m.target.z - f->position.z);
    f->TurnYawToward(&d, kActorTurnRate);
    const float step = f->moveSpeed * GetFrameSeconds();
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (step < length) {
        const float k = step / length;
        f->position.x += d.x * k;
        f->position.y += d.y * k;
        f->position.z += d.z * k;
        return false;
    }
    f->position = m.target;
    return true;
}

void PlaceCameraAt(CChara* f, const CCameraKey& key) {
    f->PlaceCamera(&StoryState.Camera, key.a.x, key.a.y, key.a.z, &key.b, uint32_t(key.c), nullptr);
}

void StoreCameraKey(const CStoryCameraArgs& c) {
    StoryState.LastCameraKey = c.key;
    StoryState.LastCameraActor = c.actor;
}

void MoveCamera(const CStoryCameraArgs& c) {
    CChara* f = StoryActor(c.actor);
    if (!f) return Advance();
    CCameraKey keys[2] = {StoryState.LastCameraKey, c.key};
    keys[0].t = 0;
    CCameraKey at = c.key;
    InterpolateKeys(keys, 2, float(StoryState.EventTimer) / 1000.0f, &at);
    PlaceCameraAt(f, at);
    StoryState.EventTimer += GetFrameMs();
    if (c.key.t > float(StoryState.EventTimer) / 1000.0f) return;
    StoryState.EventTimer = 0;
    StoreCameraKey(c);
    PlaceCameraAt(f, c.key);
    Advance();
}

void ColourIn(float speed) {
    float& a = StoryState.ColourAlpha;
    if (a > 0) {
        a -= speed * GetFrameSeconds();
        if (a > 0) return;
        a = 0;
    }
    Advance();
}

void ColourOut(const CStoryColourArgs& c) {
    float& a = StoryState.ColourAlpha;
    StoryState.OverlayColour[0] = c.red;
    StoryState.OverlayColour[1] = c.green;
    StoryState.OverlayColour[2] = c.blue;
    if (a < 1) {
        a += c.speed * GetFrameSeconds();
        if (a < 1) return;
        a = 1;
    }
    Advance();
}

// The event at the cursor, once (an event that does not advance runs again next frame).
void RunEvent(const CStoryEvent& e) {
    const uint8_t sub = StoryState.Flow.SubState;
    if (e.operation == STORY_BATTLE_START) {
        // The card waits for the fade-in: a scene that short would otherwise show it half-dark.
        if (sub == EVENTS_RUN) StoryState.Flow.SubState = EVENTS_BATTLE_CARD;
        return;
    }
    if (e.operation == STORY_NEXT_STAGE) {
        StoryState.Flow.SubState = EVENTS_TO_NEXT_STAGE;
        return;
    }
    // A record the reader could not build plays as nothing.
    if (!e.args.any) return Advance();
    const bool confirm = (PadPressed(0) & PAD_CONFIRM) != 0;
    switch (e.operation) {
    case STORY_TEXT_OUT:
        if (confirm) Advance();
        return;
    case STORY_TIME_TEXT_OUT:
        if (TimeUp(e.args.text->seconds)) Advance();
        return;
    case STORY_WAIT:
        if (TimeUp(e.args.value->value)) Advance();
        return;
    case STORY_CHANGE_ANIMATION:
        if (CChara* f = StoryActor(e.args.actor->actor)) f->SetMotion(e.args.actor->value, 0, 0);
        return Advance();
    case STORY_CHANGE_FACE:
        if (CChara* f = StoryActor(e.args.face->actor))
            for (int i = 0; i < 3; ++i)
                f->expression[i] = e.args.face->expression[i];
        return Advance();
    case STORY_PLAY_VOICE:
        if (CChara* f = StoryActor(e.args.actor->actor)) f->PlayVoice(e.args.actor->value);
        return Advance();
    case STORY_PLAY_SE:
        if (CChara* f = StoryActor(e.args.actor->actor))
            f->PlaySound(uint16_t(e.args.actor->value + SOUND_STORY_EVENT_SE), nullptr, 0, 0);
        return Advance();
    case STORY_PLAY_BGM:
        FadeSound(e.args.music->sound, 0, SOUND_FADE_IN, 0, 0, 200);
        PlayStream(e.args.music->sound, 0, e.args.music->loopStart);
        return Advance();
    case STORY_PLAY_BGM_FADE:
        FadeSound(e.args.music->sound, 0, SOUND_FADE_IN, kSilence, 0, 200);
        PlayStream(e.args.music->sound, 0, e.args.music->loopStart);
        return Advance();
    case STORY_STOP_BGM:
        StopSoundAll(e.args.sound->sound);
        return Advance();
    case STORY_STOP_BGM_FADE:
        FadeSound(e.args.sound->sound, 0, SOUND_FADE_OUT, 0, kSilence, 100);
        return Advance();
    case STORY_CREATE_EFFECT:
        if (CChara* f = StoryActor(e.args.actor->actor))
            f->SpawnEffect(f->GetPosition(), f->GetFacing(), 1, e.args.actor->value, 0, 0.0f, 0xFF, 0xFF,
                           0xFF, 1);
        return Advance();
    case STORY_START_QUAKE:
        if (StoryState.Flow.CurrentStage) StoryState.Flow.CurrentStage->StartQuake(e.args.value->value);
        return Advance();
    case STORY_COLOR_IN:
        return ColourIn(e.args.value->value);
    case STORY_COLOR_OUT:
        return ColourOut(*e.args.colour);
    case STORY_FILTER_SEPIA:
    case STORY_FILTER_MONOCHROME:
    case STORY_END_FILTER:
        StoryState.Filter = e.args.filter->kind;
        return Advance();
    case STORY_MOVE_CHARA:
        if (WalkActor(*e.args.move)) Advance();
        return;
    case STORY_MOVE_CHARAS: {
        bool all = true;
        for (uint8_t i = 0; i < e.args.moves->count; ++i)
            all = WalkActor(e.args.moves->moves[i]) && all;
        if (all) Advance();
        return;
    }
    case STORY_SET_CAMERA:
        // An empty actor slot passes the event by: waiting on it would never end.
        if (CChara* f = StoryActor(e.args.camera->actor)) {
            PlaceCameraAt(f, e.args.camera->key);
            StoreCameraKey(*e.args.camera);
        }
        return Advance();
    case STORY_MOVE_CAMERA:
        return MoveCamera(*e.args.camera);
    default:
        // Operations no reader stores would otherwise hold the story here for ever.
        return Advance();
    }
}

// Motions and effects play on while nobody steers the fighters.
void StepScene(const CStoryStage* stage) {
    if (StoryState.Flow.CurrentStage) StoryState.Flow.CurrentStage->Update();
    UpdateEffects();
    for (uint8_t i = 0; i < stage->fighterCount && i < BATTLE_MAX_FIGHTERS; ++i)
        if (CChara* f = StoryState.Fighters[i]) {
            f->UpdateGauges(0);
            f->UpdateAnimRate();
            f->UpdatePose();
        }
}

// At the black screen after NextStage: the next stage's load, or the ending after the last.
void LeaveStage() {
    CStoryScript& s = StoryState.Script;
    ++s.eventCursor;
    ++s.currentStage;
    StoryState.Flow.SubState = 0;
    if (s.currentStage < s.stageCount) {
        StoryReleaseBattle(true, true);
        ResetBattleResources();
        StoryState.State = STORY_STATE_LOAD;
        return;
    }
    StoryReleaseBattle(false, true);
    LoadTexturePack(&GetPackFiles()[PACK_GAMEDATA], StoryEndingPicture, STORY_ENDING_TEXTURE);
    StoryState.State = STORY_STATE_ENDING;
}

// At the black screen after the battle-rules card: the fighters at their start points in
// their battle stance, out of the scenes, the camera at the intro's first key, the battle music.
void EnterIntro(const CStoryStage* stage) {
    StopAllSounds(1);
    ++StoryState.Script.eventCursor;
    StoryState.Flow.SubState = 0;
    StoryState.CardAlpha = 0;
    StoryState.State = STORY_STATE_INTRO;
    for (uint8_t i = 0; i < stage->fighterCount && i < BATTLE_MAX_FIGHTERS; ++i)
        if (CChara* f = StoryState.Fighters[i]) {
            f->SetPosition(&stage->entries[i].startPosition);
            f->SetFacing(&stage->entries[i].startFacing);
            f->SetMotion(f->GetMotionTable()[0], 1, 1);
            f->sceneFlag = 0;
        }
    if (StoryState.Fighters[0]) PlaceIntroCamera(StoryState.Fighters[0], &StoryState.Camera);
    PlayStream(BATTLE_MUSIC_SLOT, 0, BattleMusicLoopStart(StoryState.BattleTrack));
}
} // namespace

CStoryStage* StoryCurrentStage() {
    CStoryScript& s = StoryState.Script;
    return s.currentStage < s.stageCount && s.currentStage < STORY_STAGE_MAX ? &s.stages[s.currentStage]
                                                                             : nullptr;
}

CChara* StoryActor(uint32_t actor) {
    return actor < BATTLE_MAX_FIGHTERS ? StoryState.Fighters[actor] : nullptr;
}

int StoryUpdateEvents() {
    CStoryScript& s = StoryState.Script;
    const CStoryStage* stage = StoryCurrentStage();
    if (!stage || s.eventCursor >= s.events.count) {
        StoryAbort(kLostPlaceMessage);
        return 0;
    }
    const CStoryEvent& e = s.events.events[s.eventCursor];
    StepScene(stage);
    CModeFlow& flow = StoryState.Flow;
    switch (flow.SubState) {
    case EVENTS_FADE_IN:
        if (FadeOutStep(&flow.OverlayAlpha, &flow.PhaseTimer, MODE_FADE_STEP)) flow.SubState = EVENTS_RUN;
        RunEvent(e);
        break;
    case EVENTS_RUN:
        RunEvent(e);
        break;
    case EVENTS_TO_NEXT_STAGE:
        if (FadeInStep(&flow.OverlayAlpha, &flow.PhaseTimer, MODE_FADE_STEP)) LeaveStage();
        break;
    case EVENTS_BATTLE_CARD:
        if (StoryState.CardAlpha <= 130) {
            FadeInStep(&StoryState.CardAlpha, &flow.PhaseTimer, MODE_FADE_STEP);
        } else {
            if (PadPressed(0) & PAD_CONFIRM) flow.SubState = EVENTS_TO_BATTLE;
        }
        break;
    case EVENTS_TO_BATTLE:
        if (FadeInStep(&flow.OverlayAlpha, &flow.PhaseTimer, MODE_FADE_STEP)) EnterIntro(stage);
        break;
    default:
        break;
    }
    return 0;
}
