// The fighter record's lifetime: construction, the battle reset and destruction, and what a
// fighter leaves behind in the effect and sound modules when it ends.
#include "fighter/chara.h"
#include "engine/graphics/resource_tables.h"
#include "engine/sound/sound.h"
#include "fighter/chara_arrays.h"

#include <cstring>
#include <new>

CChara::CChara()
    : CCharaRecord(), CCharaState(), name{}, motion(0), motionTime(0), motionClock(0), partMotionTime(0),
      partMotionClock(0), skinInstance(-1), hitSphereCentres(nullptr), prevHitSphereCentres(nullptr),
      fighterBit(0), team(0), stats{}, linkIndex(0), linkGeneration(0) {
    skinId = 255;
    alpha = 1.0f;
    loopSoundId = CHARA_NO_SOUND;
    loopSoundCopy = CHARA_NO_COPY;
    voiceSoundId = CHARA_NO_SOUND;
    voiceCopy = CHARA_NO_COPY;
    linkIndex = RegisterFighter(this, &linkGeneration);
}

CChara::~CChara() {
    UnregisterFighter(linkIndex);
}

void CChara::ResetForBattle(uint32_t bit, uint8_t teamNumber, uint8_t colour) {
    memset(name, 0, sizeof name);
    static_cast<CCharaState&>(*this) = CCharaState();
    hp = maxHp;
    shownHp = maxHp;
    weapon = startWeapon;
    loopSoundId = CHARA_NO_SOUND;
    loopSoundCopy = CHARA_NO_COPY;
    voiceSoundId = CHARA_NO_SOUND;
    voiceCopy = CHARA_NO_COPY;
    alpha = 1.0f;
    escapeFillTime = 10.0f;
    mp = 100.0f;
    AllocateFighterArrays(this);
    motion = 0;
    motionTime = motionClock = partMotionTime = partMotionClock = 0;
    skinInstance = -1;
    target = nullptr;
    nearTarget = nullptr;
    for (CCharaLink& t : extraTargets)
        t = nullptr;
    damageFactor = mpRegenFactor = burstGainFactor = 1.0f;
    fighterBit = bit;
    team = teamNumber;
    colourIndex = colour < 4 ? colour : 0;
    ChooseColourVariants(this, false);
    stats = CCharaStats{};
}

void CChara::Destroy() {
    StopLoopSoundCopy(this);
    if (skinInstance != -1) {
        SetSkinInstanceInUse(0, skinInstance, skinId);
        skinInstance = -1;
    }
    // Nothing may go on reading the fighter's memory once it is freed: its slots end, the
    // effects and sounds that follow its points keep their last place instead.
    ReleaseAllEffectSlots(this);
    ReleaseFollowers(this, true);
    FreeFighterArrays(this);
    RemoveChildren(0, 0);
    this->~CChara();
    ::operator delete(static_cast<void*>(this));
}
