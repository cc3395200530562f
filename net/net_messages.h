// The network battle's message kinds and their payloads as records: each record writes its
// exact wire bytes and reads them back, refusing a payload of the wrong size or with a value
// outside its range, and terminating every text it reads.
#pragma once

#include <cstdint>

enum NetMessageKind : uint16_t {
    NET_MSG_JOINED = 0, // raised by the session after a handshake, never on the wire
    NET_MSG_CHAT = 1,
    NET_MSG_SLOT = 2,
    NET_MSG_VERSION = 3,
    NET_MSG_PLAYER_TABLE = 4,
    NET_MSG_LOADED = 5,
    NET_MSG_SCENE_STATE = 6,
    NET_MSG_PLAYER_ROW = 7,
    NET_MSG_SNAPSHOT = 8,
    NET_MSG_SNAPSHOT_CLOCK = 9,
    NET_MSG_DELTA = 10,
    NET_MSG_PAD_INPUT = 11,
    NET_MSG_SOUND = 12,
    NET_MSG_STOP_LOOP_SOUND = 13,
    NET_MSG_VOICE = 14,
    NET_MSG_STOP_VOICE = 15,
    NET_MSG_EFFECT_SPAWN = 16,
    NET_MSG_EFFECT_RELEASE = 17,
    NET_MSG_SHOT_CREATE = 18,
    NET_MSG_SHOT_SECOND_PHASE = 19,
    NET_MSG_SHOT_DESTROY = 20,
    NET_MSG_MODEL_CHANGE = 21,
    NET_MSG_BIT_STATE = 22,
    NET_MSG_WEAPON_ANIMATION = 23,
    NET_MSG_SPAWN_PARTNER = 24,
    NET_MSG_CHILD_STATE = 25,
    NET_MSG_REMOVE_CHILDREN = 26,
    NET_MSG_TEAM_LIVES = 27,
    NET_MSG_CHAT_MACRO = 28,
    NET_MSG_LEAVING = 29,
    NET_MSG_ROOM_GAME_FLAG = 1008,
    NET_MSG_ROOM_RESULT = 1016,
    NET_MSG_ROOM_CHAT = 1021,
    NET_MSG_ROOM_SCENE = 1022,
    NET_MSG_ROOM_JOIN_REPLY = 1025,
    NET_MSG_ROOM_NAME = 1026,
    NET_MSG_ROOM_MEMBERS = 1027,
};

enum : uint16_t { NET_GAME_VERSION = 293 };
constexpr uint8_t NET_NO_FIGHTER = 0xFF, NET_SLOT_REFUSED = 4;

// The payload size of a kind, or -1 for kinds whose size the session does not fix (1025) and
// for kinds nobody speaks.
int32_t NetMessageSize(uint32_t kind);
// A payload is there and has its kind's size.
inline bool IsNetMessageSized(uint32_t kind, int32_t size, const uint8_t* payload) {
    return payload && NetMessageSize(kind) == size;
}

// Positions travel as three i16 of the coordinate x 10, truncated; a coordinate of 3200 or
// more in size cannot travel. Rotations as three i16 of degrees x 10, reduced modulo 7200.
bool EncodeNetPosition(const float xyz[3], uint8_t* out);
// False for a coordinate no sender can write (3200 or more in size).
bool DecodeNetPosition(const uint8_t* in, float xyz[3]);
void EncodeNetRotation(const float degrees[3], uint8_t* out);
void DecodeNetRotation(const uint8_t* in, float degrees[3]);

enum : uint32_t {
    NET_CHAT_TEXT = 76,
    NET_NAME_SIZE = 17,
    NET_MACRO_TEXT = 41,
    NET_STATE_SIZE = 25, // a fighter's full state record, carried unchanged
    NET_DELTA_SIZE = 21,
    NET_TABLE_SIZE = 260,
    NET_ROW_SIZE = 56,
    NET_SLOTS = 4,
};

struct NetChatLine { // kind 1, 94 bytes
    uint8_t slot;
    char text[NET_CHAT_TEXT];
    char name[NET_NAME_SIZE];
};
void EncodeNetChatLine(const NetChatLine& m, uint8_t* out);
bool DecodeNetChatLine(const uint8_t* in, int32_t size, NetChatLine* m);

struct NetChatMacro { // kind 28, 43 bytes
    uint8_t slot;
    uint8_t teamOnly;
    char text[NET_MACRO_TEXT];
};
void EncodeNetChatMacro(const NetChatMacro& m, uint8_t* out);
bool DecodeNetChatMacro(const uint8_t* in, int32_t size, NetChatMacro* m);

// Kinds 2, 5, 13, 26 and 29 carry one slot or fighter byte; 2 allows the refusal value 4,
// 26 the value for none.
bool DecodeNetSlotByte(uint32_t kind, const uint8_t* in, int32_t size, uint8_t* slot);

struct NetVersion { // kind 3, 6 bytes
    uint16_t values[3];
};
void EncodeNetVersion(const NetVersion& m, uint8_t* out);
bool DecodeNetVersion(const uint8_t* in, int32_t size, NetVersion* m);

struct NetPlayerRow { // 56 bytes inside the table
    char name[NET_NAME_SIZE];
    uint8_t address[4];
    uint8_t state; // 0 empty, 1 own, 2 remote, 3 computer
    uint8_t characterCount;
    uint8_t characters[16];
    uint8_t listPosition; // == characterCount: random
    uint8_t colour;       // 0-3, 4 the alternative form
    uint8_t team;
    uint8_t damageLevel; // 1-5
    uint32_t ready;
    uint32_t screenShake;
    uint8_t cameraBits;
    uint8_t teleportInput;
};

struct NetPlayerTable { // kind 4, 260 bytes
    uint8_t playerCount;
    NetPlayerRow rows[NET_SLOTS];
    uint8_t teamsInPlay;
    uint8_t playersPerTeam[4];
    uint8_t stagePosition; // == stageCount: random
    uint8_t stages[10];
    uint8_t stageCount;
    uint8_t musicPosition; // each peer keeps its own
    uint8_t livesRule;
    uint8_t stageItems;
    uint8_t timeSetting;
    uint8_t computerLevel;
    uint8_t magicLevel;
    uint8_t burstLevel;
    uint8_t lives;
    uint8_t ruleByte1;
    uint8_t ruleByte2;
    uint8_t training;
};
void EncodeNetPlayerTable(const NetPlayerTable& m, uint8_t* out);
bool DecodeNetPlayerTable(const uint8_t* in, int32_t size, NetPlayerTable* m);

struct NetSceneState { // kind 6, 2 bytes
    uint8_t which;     // 0 state, 1 sub-state
    uint8_t value;
};
void EncodeNetSceneState(const NetSceneState& m, uint8_t* out);
bool DecodeNetSceneState(const uint8_t* in, int32_t size, NetSceneState* m);

struct NetPlayerRowUpdate { // kind 7, 27 bytes
    uint8_t slot;
    uint8_t listPosition;
    uint8_t colour;
    uint8_t team;
    uint8_t damageLevel;
    uint8_t ready;
    uint8_t state;
    uint8_t characterCount;
    uint8_t screenShake;
    uint8_t cameraBits;
    uint8_t teleportInput;
    uint8_t characters[16];
};
void EncodeNetPlayerRowUpdate(const NetPlayerRowUpdate& m, uint8_t* out);
bool DecodeNetPlayerRowUpdate(const uint8_t* in, int32_t size, NetPlayerRowUpdate* m);

struct NetSlotRecord { // 25 bytes: the camera view of one slot
    float eye[3];
    int16_t look[3]; // x 10000
    int16_t up[3];   // x 10000
    uint8_t stageValue;
};
void EncodeNetSlotRecord(const NetSlotRecord& m, uint8_t* out);
// False for an eye that is not finite.
bool DecodeNetSlotRecord(const uint8_t* in, NetSlotRecord* m);

struct NetSnapshot { // kind 8, 129 bytes; kind 9 adds the clock, 135 bytes
    uint32_t frame;
    NetSlotRecord view;
    uint8_t states[NET_SLOTS][NET_STATE_SIZE];
    bool hasClock;
    uint16_t screenTimer;
    int16_t seconds;
    uint8_t backdropAlpha;
    uint8_t screenAlpha;
};
// Writes 129 or 135 bytes (with the clock); returns the size.
int32_t EncodeNetSnapshot(const NetSnapshot& m, uint8_t* out);
bool DecodeNetSnapshot(uint32_t kind, const uint8_t* in, int32_t size, NetSnapshot* m);

struct NetPadInput { // kind 11, 12 bytes
    uint16_t buttons;
    int16_t direction; // x 10
    uint8_t slot;
    uint32_t sequence;
};
void EncodeNetPadInput(const NetPadInput& m, uint8_t* out);
bool DecodeNetPadInput(const uint8_t* in, int32_t size, NetPadInput* m);

struct NetTeamLives { // kind 27
    uint8_t lives[4];
};
bool DecodeNetTeamLives(const uint8_t* in, int32_t size, NetTeamLives* m);

// A delta record (kind 10) or a raw fixed-size payload: its size checked and its first byte
// a fighter slot 0-3.
bool DecodeNetDelta(const uint8_t* in, int32_t size, uint8_t record[NET_DELTA_SIZE]);
