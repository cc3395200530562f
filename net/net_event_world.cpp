// The game's own world for the event receivers: the fighters' operations with sending off,
// the shots' peer copies and the sound slots.
#include "net/net_event_world.h"
#include "battle/shot_peer.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"

namespace {
// Adapts the fighter, shot and sound operations to the plain function pointers of CNetEventWorld,
// so that a receiver reaches them through one constant table. The entries pass their arguments on
// and fill in fixed values where an operation takes more than the table carries. Form and child
// ids are first turned into character records, and an id without one changes nothing.
const uint16_t kChatSound = 50;

void PlayFighterSound(CChara* f, uint16_t sound, const CkldVector3* at, uint8_t mode, uint8_t loop) {
    f->PlaySound(sound, at, mode, loop);
}

void PlayPlainSound(uint16_t sound) {
    PlaySound(sound, 0, 0, 1);
}

void SpawnFighterEffect(CChara* f, const CkldVector3* at, const CkldVector3* rotation,
                        uint8_t releaseWhenDone, uint16_t effect, uint8_t loop, float startTime,
                        uint8_t positionCode, uint8_t rotationCode, uint8_t slot) {
    f->SpawnEffect(at, rotation, releaseWhenDone, effect, loop, startTime, positionCode, rotationCode, slot,
                   0);
}

void CreateShotCopy(const float at[3], const float direction[3], float strength, uint8_t type, uint8_t owner,
                    uint8_t target, uint16_t serial, CChara* const* fighters) {
    // The 4 is the length of the fighters array, which the owner and target slots index.
    CreatePeerShot(at, direction, strength, type, owner, target, serial, fighters, 4);
}

uint32_t ChangeForm(CChara* f, uint8_t form) {
    const CCharaRecord* record = GetFormRecord(form);
    if (!record) return 0;
    f->ChangeForm(record, 0, 0);
    return 1;
}

void SetBitState(CChara* f, const CkldVector3* first, const CkldVector3* second, CChara* target,
                 uint8_t value, uint8_t bit) {
    f->SetBitState(first, second, target, value, bit, 0);
}

void SetWeapon(CChara* f, uint8_t weapon, uint8_t animation, uint32_t resetAnimation) {
    // Only a real change resets: going from row 1 to row 2 with resetAnimation sets animation 0
    // and then the requested one, while a repeat of row 2 sets just the requested one.
    if (f->weapon != weapon) {
        f->weapon = weapon;
        if (resetAnimation) f->SetWeaponAnimation(0, 0);
    }
    f->SetWeaponAnimation(animation, 0);
}

void SpawnChild(CChara* owner, uint8_t character, const CkldVector3* at, uint8_t slot) {
    // Unlike ChangeForm, a missing record is not reported to the caller.
    if (const CCharaRecord* record = GetFormRecord(character)) owner->SpawnChildChara(record, at, slot, 0);
}

void ShowChat(CChara* f, const char* text) {
    f->SetChatText(text);
    PlaySoundFree(kChatSound, 0, 1);
}

// Filled by position: reordering the members of CNetEventWorld needs the same change here, or
// entries of equal signature, such as launchShot and destroyShot, would swap without a compile
// error.
const CNetEventWorld kGameWorld = {
    PlayFighterSound,
    PlayPlainSound,
    [](CChara* f) { f->StopLoopSound(); },
    [](CChara* f, uint8_t line) { f->PlayVoice(line); },
    [](CChara* f) { f->StopVoice(); },
    [](CChara* f, uint8_t line) { f->StopVoiceLine(line); },
    SpawnFighterEffect,
    [](CChara* f, uint8_t slot) { f->ReleaseEffectSlot(slot); },
    CreateShotCopy,
    [](uint16_t serial) { LaunchPeerShot(serial); },
    [](uint16_t serial) { DestroyPeerShot(serial); },
    ChangeForm,
    SetBitState,
    SetWeapon,
    SpawnChild,
    [](CChara* f) { f->RemoveChildren(1, 0); },
    [](CChara* f, const tag_KLDCHARANETSTATE* s, CChara** fighters) { return f->ApplyNetState(s, fighters); },
    [](CChara* f, const tag_KLDCHARANETDELTA* d) { return f->ApplyNetDelta(d); },
    ShowChat,
};
} // namespace

const CNetEventWorld* GetGameEventWorld() {
    return &kGameWorld;
}
