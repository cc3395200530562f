// The events of a story's scenes, as read from the stages' event files: one flat list of
// operations with their argument records.
#pragma once

#include "battle/key_interpolation.h"
#include "engine/math/vector.h"

#include <cstdint>

struct CTokenReader;
struct CStoryScript;

// TextOut and TimeTextOut: a text box at x, y with a face picture; TimeTextOut closes itself.
struct CStoryTextArgs {
    char* text; // owned; null when the file gives none
    int32_t x;
    int32_t y;
    uint8_t face;
    float seconds; // 0 for TextOut
};

// ChangeAnimation (motion), PlayVoice (voice line), PlaySE (sound number), CreateEffect (effect).
struct CStoryActorArgs {
    uint8_t actor;
    uint8_t value;
};

struct CStoryFaceArgs {
    uint8_t actor;
    uint8_t expression[3];
};

// PlayBGM and PlayBGMFade.
struct CStoryMusicArgs {
    uint16_t sound;
    float loopStart; // seconds
};

// StopBGM and StopBGMFade.
struct CStorySoundArgs {
    uint8_t sound;
};

// StartQuake (amount), ColorIn (alpha per second) and Wait (seconds).
struct CStoryValueArgs {
    float value;
};

// ColorOut, BlackOut and WhiteOut.
struct CStoryColourArgs {
    uint8_t red, green, blue;
    float speed; // alpha per second
};

// FilterSepia (1), FilterMonochrome (2), EndFilter (0).
struct CStoryFilterArgs {
    uint32_t kind;
};

struct CStoryMoveArgs {
    uint8_t actor;
    CkldVector3 target;
};

struct CStoryMovesArgs {
    uint8_t count;
    CStoryMoveArgs* moves; // owned, count records
};

// SetCamera and MoveCamera: a camera key around the actor (a = distance, pitch, turn; b = the
// look-at offset; c = the flag; t = the seconds a move takes).
struct CStoryCameraArgs {
    CCameraKey key;
    uint8_t actor;
};

// One event: its operation (the event word's keyword index; BlackOut and WhiteOut are stored
// as ColorOut) and its owned argument record, none for BattleStart and NextStage.
struct CStoryEvent {
    uint32_t operation;
    union {
        void* any;
        CStoryTextArgs* text;
        CStoryActorArgs* actor;
        CStoryFaceArgs* face;
        CStoryMusicArgs* music;
        CStorySoundArgs* sound;
        CStoryValueArgs* value;
        CStoryColourArgs* colour;
        CStoryFilterArgs* filter;
        CStoryMoveArgs* move;
        CStoryMovesArgs* moves;
        CStoryCameraArgs* camera;
    } args;
};

// The events of every stage of a story, in reading order.
struct CStoryEventList {
    CStoryEvent* events; // owned
    uint32_t count;
    uint32_t capacity;
};

// Appends one event (taking its argument record); false, with the record freed, when the
// list cannot grow.
bool AppendStoryEvent(CStoryEventList* list, const CStoryEvent& event);
// Reads every event of an event file held by the reader and appends them to the script's
// list; 1.
int ReadStoryEvents(CTokenReader* reader, CStoryScript* script);
int ReadStoryEvents(CTokenReader* reader, CStoryEventList* list);
// Frees every argument record (texts and move lists included) and the list.
void FreeStoryEvents(CStoryEventList* list);
// Makes the list end every one of the story's stages: when the events after its last
// NextStage never close, a BattleStart (when they have none) and a NextStage are added; then
// a BattleStart and a NextStage for each stage still without an end, so a story never plays
// past the end of its list. The count of events added.
uint32_t CloseStoryEventList(CStoryEventList* list, uint32_t stageCount);
