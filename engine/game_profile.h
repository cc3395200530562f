// The game's catalogue and save data: one record for the whole run.
#pragma once

#include <cstdint>

struct CCharaRecord;
struct CStage;
struct CMissionInfo;

// One mission's best result, as the settings file stores it (12 bytes there).
struct tag_KLDMISSIONRECORD {
    uint8_t bestRank;
    uint8_t padding[3];
    uint32_t bestValue;
    float bestTime;
};

// An address filter: four octets 0-255, 256 (any value above 255) matching any.
struct tag_KLDIPFILTER {
    uint16_t octet[4];
};

struct ChatMacro {
    char text[41];
    uint8_t destination; // 0 all, 1 team
};

// First free slot of each kind, in the order of the profile's slot counters: the fixed slots
// of the resource catalogue lie below them.
enum : uint16_t {
    FIRST_FREE_TEXTURE = 177,
    FIRST_FREE_MESH = 142,
    FIRST_FREE_SKIN = 3,
    FIRST_FREE_EFFECT = 459,
    FIRST_FREE_SOUND = 148
};

enum { CONNECT_LIST_SIZE = 24, CHAT_MACRO_COUNT = 8, PLAYER_NAME_SIZE = 17 };

struct CGameProfile {
    // Next free slot of textures, meshes, skinned models, effect definitions, sounds.
    uint16_t ResourceSlotCounters[5];
    uint8_t BgmBuiltinCount;
    uint8_t BgmCount;
    uint8_t BgmList[18];
    uint8_t CharaCount;
    uint8_t SelectableCharaCount;
    uint8_t SelectableCharaList[16];
    uint8_t StoryCharaCount;
    uint8_t MissionCount;
    uint8_t ClearedMissionCount;
    tag_KLDMISSIONRECORD* MissionRecords;
    CMissionInfo* MissionInfos;
    uint32_t SurvivalBest;
    CCharaRecord* CharaRecords;
    uint8_t StageCount;
    uint8_t SelectableStageCount;
    uint8_t SelectableStageList[10];
    uint8_t TitleMenuCount;
    CStage* Stages;
    uint32_t UnlockBits;
    char PlayerName[PLAYER_NAME_SIZE];
    uint16_t NetworkPort;
    uint32_t UseUpnp;
    uint8_t ConnectList[CONNECT_LIST_SIZE][4];
    uint32_t UseAllowList;
    uint16_t AllowIpCount;
    tag_KLDIPFILTER* AllowIpList;
    uint16_t DenyIpCount;
    tag_KLDIPFILTER* DenyIpList;
    uint32_t ChatEntryEnabled;
    ChatMacro ChatMacros[CHAT_MACRO_COUNT];
};

CGameProfile* GetGameProfile();
