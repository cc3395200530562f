// The mirrored battle events as the host sends them: sounds, voices, effects, shots, forms,
// bits, weapon animations and child fighters.
#include "net/net_event_senders.h"
#include "fighter/chara.h"
#include "fighter/net_senders.h"
#include "net/net_battle_mode.h"
#include "net/net_event_messages.h"
#include "net/net_session.h"

#include <cstring>

namespace {
// Turns the host's battle events into messages for the session. InstallNetSenders registers a
// table of hooks; a hook fills an event record, encodes it into a stack buffer of the message's
// exact size and hands it to Queue, which sends only while HostSession finds a usable session. On
// a client the hooks therefore send nothing. SendChildState stands apart from the table: it works
// on the mode it is given and sends a datagram instead.
CNetSession* HostSession() {
    CNetBattleMode* m = &GameNetMode;
    return m->isHost && m->session && m->session->flags ? m->session : nullptr;
}

// Answers 1 when the session took the message and 0 when there is no host session or Send gave -1.
// Hooks without a session test of their own rely on the one here.
uint32_t Queue(const void* payload, int32_t size, uint16_t kind) {
    CNetSession* s = HostSession();
    return s && s->Send(nullptr, payload, size, kind) != -1 ? 1 : 0;
}

// A null fighter becomes NET_NO_FIGHTER. Decoders take that value for a shot's owner or target and
// a bit's target, but refuse it where a fighter is required.
uint8_t SlotOf(const CChara* f) {
    return f ? f->GetFighterIndex() : NET_NO_FIGHTER;
}

// A null vector is written as zeros, so out is always filled.
void CopyVector(float out[3], const CkldVector3* v) {
    out[0] = v ? v->x : 0;
    out[1] = v ? v->y : 0;
    out[2] = v ? v->z : 0;
}

uint32_t FighterSound(uint16_t sound, uint8_t fighter, const CkldVector3* position, uint8_t mode,
                      uint8_t loop) {
    // The position is read on the next line, so null has to be refused first.
    if (!HostSession() || !position) return 0;
    // The values follow the record's field order, not the parameter order: fighter comes before
    // sound, and mode lands in follow.
    NetSoundEvent e{fighter, sound, {position->x, position->y, position->z}, mode, loop};
    uint8_t bytes[12];
    // A position that can't be packed makes the answer 0, and nothing is queued.
    return EncodeNetSoundEvent(e, bytes) ? Queue(bytes, sizeof bytes, NET_MSG_SOUND) : 0;
}

void StopLoopSound(uint8_t fighter) {
    Queue(&fighter, 1, NET_MSG_STOP_LOOP_SOUND);
}

void Voice(uint8_t line, uint8_t fighter, uint32_t stop) {
    uint8_t bytes[2];
    EncodeNetVoiceEvent(NetVoiceEvent{line, fighter}, bytes);
    Queue(bytes, sizeof bytes, stop ? NET_MSG_STOP_VOICE : NET_MSG_VOICE);
}

uint32_t EffectSpawn(const CkldVector3* position, const CkldVector3* rotation, uint8_t releaseWhenDone,
                     uint8_t loop, uint16_t effect, float startTime, uint8_t positionCode,
                     uint8_t rotationCode, uint8_t slot, uint8_t fighter) {
    if (!HostSession()) return 0;
    NetEffectSpawnEvent e{};
    // The flag decides whether the encoder packs the position; the zeros that CopyVector stores
    // for null are then not used.
    e.hasPosition = position != nullptr;
    CopyVector(e.position, position);
    e.hasRotation = rotation != nullptr;
    CopyVector(e.rotation, rotation);
    e.releaseWhenDone = releaseWhenDone;
    e.loop = loop;
    e.effect = effect;
    e.startTime = startTime;
    // The names change here: positionCode, rotationCode and slot travel as attachTarget, attachA
    // and attachB, and the receiver hands them on in that same order.
    e.attachTarget = positionCode;
    e.attachA = rotationCode;
    e.attachB = slot;
    e.fighter = fighter;
    uint8_t bytes[24];
    return EncodeNetEffectSpawnEvent(e, bytes) ? Queue(bytes, sizeof bytes, NET_MSG_EFFECT_SPAWN) : 0;
}

void EffectRelease(uint8_t slot, uint8_t fighter) {
    uint8_t bytes[2];
    EncodeNetEffectReleaseEvent(NetEffectReleaseEvent{slot, fighter}, bytes);
    Queue(bytes, sizeof bytes, NET_MSG_EFFECT_RELEASE);
}

void ModelChange(uint8_t form, uint8_t fighter) {
    uint8_t bytes[2];
    EncodeNetModelChangeEvent(NetModelChangeEvent{form, fighter}, bytes);
    Queue(bytes, sizeof bytes, NET_MSG_MODEL_CHANGE);
}

void WeaponAnimation(uint8_t weapon, uint8_t animation, uint8_t fighter) {
    uint8_t bytes[3];
    EncodeNetWeaponAnimationEvent(NetWeaponAnimationEvent{fighter, weapon, animation}, bytes);
    Queue(bytes, sizeof bytes, NET_MSG_WEAPON_ANIMATION);
}

void SpawnPartner(CChara* owner, uint8_t form, const CkldVector3* position, uint8_t childSlot) {
    NetSpawnPartnerEvent e{};
    CopyVector(e.position, position);
    // The form parameter is sent as the character byte.
    e.character = form;
    e.owner = SlotOf(owner);
    e.spawn = childSlot;
    uint8_t bytes[16];
    EncodeNetSpawnPartnerEvent(e, bytes);
    Queue(bytes, sizeof bytes, NET_MSG_SPAWN_PARTNER);
}

void RemoveChildFighters(CChara* fighter) {
    const uint8_t slot = SlotOf(fighter);
    Queue(&slot, 1, NET_MSG_REMOVE_CHILDREN);
}

uint32_t BitState(const CkldVector3* position, const CkldVector3* direction, CChara* owner, CChara* target,
                  uint8_t type, uint8_t index) {
    NetBitStateEvent e{};
    CopyVector(e.first, position);
    CopyVector(e.second, direction);
    e.value = type;
    // The owner must be a real fighter for the receiver to accept the event, while a null target
    // is allowed.
    e.fighter = SlotOf(owner);
    e.target = SlotOf(target);
    e.bit = index;
    uint8_t bytes[28];
    EncodeNetBitStateEvent(e, bytes);
    return Queue(bytes, sizeof bytes, NET_MSG_BIT_STATE);
}

void ShotCreate(const CkldVector3* position, const CkldVector3* direction, float value, uint8_t type,
                CChara* owner, CChara* target, uint16_t serial) {
    if (!HostSession() || !position) return;
    NetShotCreateEvent e{};
    CopyVector(e.position, position);
    // Only the direction's heading is sent, since the vector is normalized and its length lost;
    // strength travels separately. A null direction goes out as a zero vector.
    CkldVector3 unit = direction ? direction->Normalized() : CkldVector3::Make(0, 0, 0);
    CopyVector(e.direction, &unit);
    e.strength = value;
    e.type = type;
    e.owner = SlotOf(owner);
    e.target = SlotOf(target);
    e.serial = serial;
    uint8_t bytes[32];
    if (EncodeNetShotCreateEvent(e, bytes)) Queue(bytes, sizeof bytes, NET_MSG_SHOT_CREATE);
}

// Shared by the second-phase and destroy hooks, which differ only in the kind they pass.
void ShotSerial(uint16_t serial, uint16_t kind) {
    uint8_t bytes[2];
    EncodeNetShotSerial(serial, bytes);
    Queue(bytes, sizeof bytes, kind);
}

void Flush() {
    if (CNetSession* s = HostSession()) s->FlushBroadcast();
}

// Entries are matched to the hook fields by position. EffectRelease and ModelChange have the same
// signature, as do the two serial lambdas, so swapping either pair would still compile and send
// the wrong kind.
const CNetSenderHooks kSenders = {
    FighterSound,
    StopLoopSound,
    Voice,
    EffectSpawn,
    EffectRelease,
    ModelChange,
    WeaponAnimation,
    SpawnPartner,
    RemoveChildFighters,
    BitState,
    ShotCreate,
    [](uint16_t serial) { ShotSerial(serial, NET_MSG_SHOT_SECOND_PHASE); },
    [](uint16_t serial) { ShotSerial(serial, NET_MSG_SHOT_DESTROY); },
    Flush,
    nullptr,
};
} // namespace

void InstallNetSenders() {
    // Passes the address of a static table, which stays valid for the whole run.
    SetNetSenderHooks(&kSenders);
}

uint32_t SendChildState(CNetBattleMode* m, CChara* child, uint8_t ownerSlot, uint8_t childIndex) {
    // Unlike HostSession, this doesn't look at the session's flags.
    if (!child || !m->isHost || !m->session) return 0;
    NetChildStateEvent e{};
    tag_KLDCHARANETSTATE state;
    child->PackNetState(&state, nullptr, nullptr, nullptr, nullptr, 0);
    memcpy(e.state, state.bytes, NET_STATE_SIZE);
    e.owner = ownerSlot;
    e.child = childIndex;
    // Weapon and animation travel beside the packed state because the receiver sets them in a
    // separate call after applying it.
    e.weapon = child->weapon;
    e.weaponAnimation = child->weaponAnim;
    uint8_t bytes[29];
    EncodeNetChildStateEvent(e, bytes);
    // Any negative result counts as failure, whereas Queue tests for -1 alone.
    return m->session->SendDatagram(nullptr, bytes, sizeof bytes, NET_MSG_CHILD_STATE) >= 0 ? 1 : 0;
}
