// The story scene's record (scene 3): the chosen story and its script, the fighters of the
// current stage, the camera of its scenes and battles, the event player's words, and the
// state handlers and draws.
#pragma once

#include "battle/key_interpolation.h"
#include "fighter/battle_camera.h"
#include "modes/battle_flow.h"
#include "modes/mode_scene.h"
#include "modes/story_script.h"

#include <cstdint>

struct CChara;
struct CTaskNode;

// The story scene's states.
enum : uint8_t {
    STORY_STATE_SELECT = 0,
    STORY_STATE_PROLOGUE = 1,
    STORY_STATE_LOAD = 2,
    STORY_STATE_TITLE_CARD = 3,
    STORY_STATE_EVENTS_BEFORE = 4,
    STORY_STATE_INTRO = 5,
    STORY_STATE_BATTLE = 6,
    STORY_STATE_AFTER_BATTLE = 7,
    STORY_STATE_EVENTS_AFTER = 8,
    STORY_STATE_ENDING = 9,
    STORY_STATE_COUNT = 10,
};

// The event player's sub-states.
enum : uint8_t {
    EVENTS_FADE_IN = 0,
    EVENTS_RUN = 1,
    EVENTS_TO_NEXT_STAGE = 2,
    EVENTS_BATTLE_CARD = 3,
    EVENTS_TO_BATTLE = 4,
};

// Screen filters of the scenes.
enum : uint32_t { STORY_FILTER_NONE = 0, STORY_FILTER_SEPIA_KIND = 1, STORY_FILTER_MONO_KIND = 2 };

// Sound slots of the story screens.
enum : uint16_t {
    SOUND_STORY_PROLOGUE = 4,
    SOUND_STORY_SELECT = 6,
    SOUND_STORY_ENDING = 7,
    SOUND_STORY_SELECT_VOICE = 94, // + story character
    SOUND_STORY_EVENT_SE = 10,     // + an event's sound number
};

// Texture slots of the story screens.
enum : uint16_t {
    STORY_ENDING_TEXTURE = 0,
    STORY_LOGO_TEXTURE = 1,
    STORY_SHEET_TEXTURE = 6,
    STORY_SELECT_TEXTURE = 9,
    STORY_PORTRAIT_TEXTURE = 10,
    STORY_SNAPSHOT_TARGET = 1,
};

struct StoryStateRecord {
    uint8_t State;
    // Sub-state, the fade alpha (OverlayAlpha: in the select, prologue and ending the menu
    // screen's opacity, in the battle states the black cover's), the cursor, the sub-menu row
    // (Column), the slide state or a chosen menu row (Editing), the sub-menu's answer, the
    // intro camera flag (AnimState), the stage, the time left, the menus, the phase timer.
    CModeFlow Flow;
    uint8_t CardAlpha;
    uint8_t EndingAlpha;
    uint32_t Filter;
    uint32_t EventTimer; // ms: prologue, title card, ending and timed events
    CChara* Fighters[BATTLE_MAX_FIGHTERS];
    uint32_t SnapshotCount;
    float ColourAlpha;
    uint8_t OverlayColour[3];
    float SelectTimer; // seconds
    CStoryScript Script;
    uint32_t StoryChara;
    CCameraKey LastCameraKey;
    uint8_t LastCameraActor;
    CBattleCamera Camera;
    float CameraHeading;
    uint32_t PrologueMusicStarted;
    uint32_t BattleTrack; // the battle music the load chose
    // Why the story stopped, shown on the select screen until a button is pressed; null
    // when nothing went wrong.
    const char* Message;
};
extern StoryStateRecord StoryState;

// The scene.
CTaskNode* StorySceneInit();
void StorySceneUpdate(CTaskNode* node);
void StorySceneDraw(CTaskNode* node);
void StorySceneRelease(CTaskNode* node);

// State handlers: 0 stays, -1 leaves the scene.
int StoryUpdateSelect();
int StoryUpdatePrologue();
int StoryUpdateLoad();
int StoryUpdateFadeIn();
int StoryUpdateEvents();
int StoryUpdateIntro();
int StoryUpdateBattle();
int StoryUpdateAfterBattle();
int StoryUpdateEnding();
extern const ModeStateHandler StoryStateTable[STORY_STATE_COUNT];

// The current stage of the script; null when the script has none there.
CStoryStage* StoryCurrentStage();
// The fighter in an actor slot; null for an empty slot or a number past the slots.
CChara* StoryActor(uint32_t actor);

// Destroys the stage's battle: the sounds stopped (rewound) when asked, shots, effects and
// fighters gone, the stage's resources released when asked; the menu and timing words back
// at 0.
void StoryReleaseBattle(bool stopSounds, bool releaseStage);
// Stops the story for damaged content: the battle and the script released, the select
// screen back with the message shown over it.
void StoryAbort(const char* message);
// Steps 2-10 of the load without the loading screen, then the events after the battle; -1
// when a character or the stage does not load.
int StoryReloadStage();
// The pause and after-battle menus.
int StoryEndBattle();
// The battle's end test and its winner (4: no single winner).
uint32_t StoryBattleOver();
uint8_t StoryWinningTeam();
// The story's fighters as the shared steps see them (the first field-count slots).
const CBattleRoster& StoryRoster();

// Every fighter of the stage at its entry's place of the scenes before (pre) or after the
// battle, in the entry's motion, its scene flag set.
void StoryPlaceForEvents(bool beforeBattle);

// Draws.
void StoryDrawBattleView();
void StoryDrawEvents();
