// What a client's receivers replay the host's battle events on: the fighter, shot, effect and
// sound operations, called with sending off (on a client every sender answers at once). The
// game's world calls the real operations; tests put a recording one in its place.
#pragma once

#include "engine/math/vector.h"
#include "fighter/chara_net_record.h"

#include <cstdint>

struct CChara;

struct CNetEventWorld {
    void (*playFighterSound)(CChara* f, uint16_t sound, const CkldVector3* at, uint8_t mode, uint8_t loop);
    void (*playPlainSound)(uint16_t sound);
    void (*stopLoopSound)(CChara* f);
    void (*playVoice)(CChara* f, uint8_t line);
    void (*stopVoice)(CChara* f);
    void (*stopVoiceLine)(CChara* f, uint8_t line);
    void (*spawnEffect)(CChara* f, const CkldVector3* at, const CkldVector3* rotation,
                        uint8_t releaseWhenDone, uint16_t effect, uint8_t loop, float startTime,
                        uint8_t positionCode, uint8_t rotationCode, uint8_t slot);
    void (*releaseEffectSlot)(CChara* f, uint8_t slot);
    // The host's shot copied with its serial; owner and target are fighter slots (4 or more:
    // none) of the four fighters.
    void (*createShot)(const float at[3], const float direction[3], float strength, uint8_t type,
                       uint8_t owner, uint8_t target, uint16_t serial, CChara* const* fighters);
    // The live shot of that serial launched / destroyed; nothing when there is none.
    void (*launchShot)(uint16_t serial);
    void (*destroyShot)(uint16_t serial);
    // Form ids the character index does not hold are refused: 0.
    uint32_t (*changeForm)(CChara* f, uint8_t form);
    void (*setBitState)(CChara* f, const CkldVector3* first, const CkldVector3* second, CChara* target,
                        uint8_t value, uint8_t bit);
    // Makes the weapon row current (with resetAnimation, its animation back to 0 when the row
    // changes), then sets the weapon's animation.
    void (*setWeapon)(CChara* f, uint8_t weapon, uint8_t animation, uint32_t resetAnimation);
    void (*spawnChild)(CChara* owner, uint8_t character, const CkldVector3* at, uint8_t slot);
    void (*removeChildren)(CChara* f);
    uint32_t (*applyState)(CChara* f, const tag_KLDCHARANETSTATE* state, CChara** fighters);
    uint32_t (*applyDelta)(CChara* f, const tag_KLDCHARANETDELTA* delta);
    // A chat macro shown over the fighter, with its sound.
    void (*showChat)(CChara* f, const char* text);
};

// The game's own world.
const CNetEventWorld* GetGameEventWorld();
