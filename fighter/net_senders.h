// The network battle's senders that the fighters and the battle world call to mirror what the
// other peers must see. The network battle installs them at start-up; until then, and on every
// peer that does not host a network battle, each sender does nothing and answers 0.
#pragma once

#include "engine/math/vector.h"

#include <cstdint>

struct CChara;

struct CNetSenderHooks {
    // Fighter sound (kind 12); the position must not be null. 1 when queued.
    uint32_t (*fighterSound)(uint16_t sound, uint8_t fighter, const CkldVector3* position, uint8_t mode,
                             uint8_t loop);
    void (*stopLoopSound)(uint8_t fighter); // kind 13
    // Voice line play (kind 14, stop 0) or stop (kind 15; line 0xFF: whatever plays).
    void (*voice)(uint8_t line, uint8_t fighter, uint32_t stop);
    // Effect spawn (kind 16); position and direction may be null; codes and slot 255 = none.
    uint32_t (*effectSpawn)(const CkldVector3* position, const CkldVector3* direction,
                            uint8_t releaseWhenDone, uint8_t loop, uint16_t effect, float startTime,
                            uint8_t positionCode, uint8_t rotationCode, uint8_t slot, uint8_t fighter);
    void (*effectRelease)(uint8_t slot, uint8_t fighter);                        // kind 17
    void (*modelChange)(uint8_t form, uint8_t fighter);                          // kind 21
    void (*weaponAnimation)(uint8_t weapon, uint8_t animation, uint8_t fighter); // kind 23
    // Child fighter spawned (kind 24): owner may be null; slot 0 or 1.
    void (*spawnPartner)(CChara* owner, uint8_t form, const CkldVector3* position, uint8_t childSlot);
    void (*removeChildFighters)(CChara* fighter); // kind 26; null allowed
    // A change of a bit's row (kind 22). 1 when queued.
    uint32_t (*bitState)(const CkldVector3* position, const CkldVector3* direction, CChara* owner,
                         CChara* target, uint8_t type, uint8_t index);
    // Shots (kinds 18, 19, 20).
    void (*shotCreate)(const CkldVector3* position, const CkldVector3* direction, float value, uint8_t type,
                       CChara* owner, CChara* target, uint16_t serial);
    void (*shotSecondPhase)(uint16_t serial);
    void (*shotDestroy)(uint16_t serial);
    // Sends the broadcast batch when it holds a message.
    void (*flushBroadcast)();
    // The framed two-part label over a fighter (its name and its chat line), in screen space.
    void (*drawOverheadLabel)(float x, float y, float depth, float scale, uint8_t alpha, const char* name,
                              const char* text, uint8_t fighter);
};

// Copies the table (null entries stay "do nothing"); null removes every sender.
void SetNetSenderHooks(const CNetSenderHooks* hooks);

// The senders, named as the fighters and shots call them; the network battle's own functions
// behind the table take other names.

uint32_t SendFighterSound(uint16_t sound, uint8_t fighter, const CkldVector3* position, uint8_t mode,
                          uint8_t loop);
void SendStopLoopSound(uint8_t fighter);
void SendVoice(uint8_t line, uint8_t fighter, uint32_t stop);
uint32_t SendEffectSpawn(const CkldVector3* position, const CkldVector3* direction, uint8_t releaseWhenDone,
                         uint8_t loop, uint16_t effect, float startTime, uint8_t positionCode,
                         uint8_t rotationCode, uint8_t slot, uint8_t fighter);
void SendEffectRelease(uint8_t slot, uint8_t fighter);
void SendModelChange(uint8_t form, uint8_t fighter);
void SendWeaponAnimation(uint8_t weapon, uint8_t animation, uint8_t fighter);
void SendSpawnPartner(CChara* owner, uint8_t form, const CkldVector3* position, uint8_t childSlot);
void SendRemoveChildFighters(CChara* fighter);
uint32_t SendBitState(const CkldVector3* position, const CkldVector3* direction, CChara* owner,
                      CChara* target, uint8_t type, uint8_t index);
void SendShotCreate(const CkldVector3* position, const CkldVector3* direction, float value, uint8_t type,
                    CChara* owner, CChara* target, uint16_t serial);
void SendShotSecondPhase(uint16_t serial);
void SendShotDestroy(uint16_t serial);
// The network battle's NetFlushBroadcast, reached through the table.
void FlushNetMessages();
void DrawOverheadLabel(float x, float y, float depth, float scale, uint8_t alpha, const char* name,
                       const char* text, uint8_t fighter);
