// The sender hook table and the senders the fighters and shots call.
#include "fighter/net_senders.h"

namespace {
// Forwards each event to a function pointer in one shared table, or does nothing when that entry
// is null. The table starts out all null, so the senders can be called before SetNetSenderHooks
// has run; those with a result then answer 0.
CNetSenderHooks Hooks{};
} // namespace

// Replaces the whole table, so an entry left null in the new one drops its earlier hook. Because
// of the copy, the caller's table need not outlive the call.
void SetNetSenderHooks(const CNetSenderHooks* hooks) {
    Hooks = hooks ? *hooks : CNetSenderHooks{};
}

// A null position is refused before the hook sees it and answers 0, like a missing hook.
uint32_t SendFighterSound(uint16_t sound, uint8_t fighter, const CkldVector3* position, uint8_t mode,
                          uint8_t loop) {
    return Hooks.fighterSound && position ? Hooks.fighterSound(sound, fighter, position, mode, loop) : 0;
}

void SendStopLoopSound(uint8_t fighter) {
    if (Hooks.stopLoopSound) Hooks.stopLoopSound(fighter);
}

void SendVoice(uint8_t line, uint8_t fighter, uint32_t stop) {
    if (Hooks.voice) Hooks.voice(line, fighter, stop);
}

// Unlike in SendFighterSound, a null position is passed on, since this hook accepts one.
uint32_t SendEffectSpawn(const CkldVector3* position, const CkldVector3* direction, uint8_t releaseWhenDone,
                         uint8_t loop, uint16_t effect, float startTime, uint8_t positionCode,
                         uint8_t rotationCode, uint8_t slot, uint8_t fighter) {
    return Hooks.effectSpawn ? Hooks.effectSpawn(position, direction, releaseWhenDone, loop, effect,
                                                 startTime, positionCode, rotationCode, slot, fighter)
                             : 0;
}

void SendEffectRelease(uint8_t slot, uint8_t fighter) {
    if (Hooks.effectRelease) Hooks.effectRelease(slot, fighter);
}

void SendModelChange(uint8_t form, uint8_t fighter) {
    if (Hooks.modelChange) Hooks.modelChange(form, fighter);
}

void SendWeaponAnimation(uint8_t weapon, uint8_t animation, uint8_t fighter) {
    if (Hooks.weaponAnimation) Hooks.weaponAnimation(weapon, animation, fighter);
}

// A null position drops the spawn without telling the caller; a null owner goes through.
void SendSpawnPartner(CChara* owner, uint8_t form, const CkldVector3* position, uint8_t childSlot) {
    if (Hooks.spawnPartner && position) Hooks.spawnPartner(owner, form, position, childSlot);
}

void SendRemoveChildFighters(CChara* fighter) {
    if (Hooks.removeChildFighters) Hooks.removeChildFighters(fighter);
}

// 0 means either no hook or nothing queued; the caller cannot tell which.
uint32_t SendBitState(const CkldVector3* position, const CkldVector3* direction, CChara* owner,
                      CChara* target, uint8_t type, uint8_t index) {
    return Hooks.bitState ? Hooks.bitState(position, direction, owner, target, type, index) : 0;
}

void SendShotCreate(const CkldVector3* position, const CkldVector3* direction, float value, uint8_t type,
                    CChara* owner, CChara* target, uint16_t serial) {
    if (Hooks.shotCreate) Hooks.shotCreate(position, direction, value, type, owner, target, serial);
}

void SendShotSecondPhase(uint16_t serial) {
    if (Hooks.shotSecondPhase) Hooks.shotSecondPhase(serial);
}

void SendShotDestroy(uint16_t serial) {
    if (Hooks.shotDestroy) Hooks.shotDestroy(serial);
}

void FlushNetMessages() {
    if (Hooks.flushBroadcast) Hooks.flushBroadcast();
}

// Shares the table although it draws rather than sends, so without its hook no label is drawn from
// here.
void DrawOverheadLabel(float x, float y, float depth, float scale, uint8_t alpha, const char* name,
                       const char* text, uint8_t fighter) {
    if (Hooks.drawOverheadLabel) Hooks.drawOverheadLabel(x, y, depth, scale, alpha, name, text, fighter);
}
