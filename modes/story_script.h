// A story's script: its pictures and title-card music, the prologue and ending texts, and its
// stages, each a battle with its fighters and an event file of the scenes around it.
#pragma once

#include "modes/battle_entry.h"
#include "modes/story_events.h"

#include <cstdint>

struct CTokenReader;

enum {
    STORY_SCRIPT_COUNT = 10,    // story characters that have a script
    STORY_STAGE_MAX = 7,        // the title card labels seven stages
    STORY_CAPTION_COUNT = 4,    // texts of a stage's title card
    STORY_CHOICE_MAX = 12,      // numbers of one choice list of a conditional stage
    STORY_HOME_STAGE_COUNT = 12 // characters with a home stage
};

// Texture and sound slots the script's pictures and title-card music load into.
enum : uint16_t { STORY_PICTURE_A_SLOT = 12, STORY_PICTURE_B_SLOT = 13, STORY_MUSIC_SLOT = 5 };

// Script entry in the story pack by story character.
extern const char* const StoryScriptTable[STORY_SCRIPT_COUNT];
// Stage id by the character id of a stage's second fighter, for stages that name none of the
// stage list.
extern const uint8_t StoryHomeStageTable[STORY_HOME_STAGE_COUNT];

struct CStoryStage {
    uint8_t fighterCount; // at most 32
    uint8_t fieldCount;   // the first this-many fight the battle (at most the fighter count)
    uint8_t stageId;
    uint8_t battleMusic;
    uint8_t titleImage;    // row of the title strip picture
    float timeLimit;       // seconds
    uint8_t activeAtStart; // at most the fighter count
    CBattleEntry* entries; // owned, fighterCount records
    uint8_t reserveRule;   // 0 reserves come in, 1 team lives
    uint8_t targetFighter; // 0 none; else below the fighter count
    uint8_t livesPerTeam;
    uint8_t teamMembers[STORY_TEAM_COUNT]; // kept by the scene while the battle runs
    uint8_t livesLeft[STORY_TEAM_COUNT];
    char* eventFile; // owned; null when the stage names none
    char* captions[STORY_CAPTION_COUNT];
};

// Why a script was not read whole; the story scene shows a message for every fault but
// STORY_FAULT_EXTRA_STAGE, after which the stages read play.
enum StoryScriptFault : uint8_t {
    STORY_FAULT_NONE,
    STORY_FAULT_PICTURE,           // picture A or B is not in the story pack
    STORY_FAULT_MUSIC,             // the title-card music is not in the sound pack
    STORY_FAULT_EXTRA_STAGE,       // a stage section past the stage count
    STORY_FAULT_STAGE_COUNT,       // no stages, or more than the title card shows
    STORY_FAULT_FIGHTER_COUNT,     // a stage of more fighters than the slots
    STORY_FAULT_TEAM,              // a fighter on a team past the fourth
    STORY_FAULT_NO_FREE_CHARACTER, // a random fighter with no character left to draw
    STORY_FAULT_NO_FIGHTERS        // a stage read without fighters
};

struct CStoryScript {
    uint8_t stageCount;   // the stages read and playable
    uint8_t currentStage; // kept by the scene
    char* pictureA;       // owned texts
    char* pictureB;
    char* musicName;
    float musicLoopStart; // seconds; above 0 the title-card music loops back here
    uint8_t prologueCount;
    char** prologue; // owned, prologueCount texts (null entries for missing ones)
    uint8_t endingCount;
    char** ending;
    CStoryStage stages[STORY_STAGE_MAX];
    CStoryEventList events;
    uint32_t eventCursor; // kept by the event player (as wide as the list's count)
    uint8_t excludedCount;
    uint8_t* excluded; // owned: character ids a random fighter never takes
    StoryScriptFault fault;
};

// What the script reader loads beside the text. The game's own loads unless a test or tool
// puts others in place.
struct CStoryScriptLoads {
    // A story-pack entry's bytes (free() them) and their count; null with *found false when
    // the pack holds no such entry, null with *found true when it is empty or unreadable.
    uint8_t* (*readStoryEntry)(const char* name, uint32_t* size, bool* found);
    // A story-pack picture into a texture slot; false when it does not load.
    bool (*loadPicture)(const char* name, uint16_t slot);
    // A sound-pack entry into the title-card music slot at the music volume; false when it
    // does not load.
    bool (*loadMusic)(const char* name);
    // Empties the slots the pictures and the music took.
    void (*releaseSlots)();
};
extern CStoryScriptLoads StoryScriptLoads;
// The game's own loads.
extern const CStoryScriptLoads DefaultStoryScriptLoads;

// Reads the whole script into a cleared record, its stages' event files with it. 1 when the
// text was read to its end and every stage can be played; 0 with the record's fault set
// otherwise (what was read stays, for StoryReleaseScript).
int ReadStoryScript(CTokenReader* reader, CStoryScript* script);
// One stage body after its "{".
void ReadStoryStage(CTokenReader* reader, CStoryScript* script, CStoryStage* stage);
// A conditional stage body after its "{", into the stage of that index.
void ReadStoryCaseStage(CTokenReader* reader, CStoryScript* script, uint8_t stageIndex);
// One fighter after its "(" in the story's syntax.
void ReadStoryBattleEntry(CTokenReader* reader, CBattleEntry* entry);
// True when the character stood in the field of a stage before stageIndex.
bool StoryCharaFoughtBefore(const CStoryScript* script, uint8_t stageIndex, uint8_t charaId);
// Frees what the script owns, empties its picture and music slots and clears the record.
void StoryReleaseScript(CStoryScript* script);
