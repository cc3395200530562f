// The host's battle events replayed on a client, in the battle states only, on the fighters of
// the slots they name, through the event world. Events from anyone but the host, events on the
// host itself and events for fighters, weapons or child slots that do not exist change nothing.
#include "fighter/chara.h"
#include "net/net_event_messages.h"
#include "net/net_event_world.h"
#include "net/net_lock.h"
#include "net/net_mode_handlers.h"

#include <cstring>

namespace {
using TableLock = NetLockHeld;

// Replays the host's battle events on this machine's fighters. OnBattleEvent filters by kind,
// sender and battle state, then picks a handler from a table indexed by kind. A handler decodes
// the payload first, takes the table lock, looks up the fighters it needs and calls the event
// world with the lock still held; only plain sounds are played after it is released. The answer is
// 1 in every case, whether the event was applied or dropped, so callers can't tell the two apart.
CChara* Fighter(CNetBattleMode* m, uint8_t slot) {
    return slot < NET_SLOTS ? m->fighters[slot] : nullptr;
}

CkldVector3 Vector(const float v[3]) {
    return CkldVector3::Make(v[0], v[1], v[2]);
}

// Voice line 0 is the line the receiver's own fighter says.
CChara* VoiceFighter(CNetBattleMode* m, const NetVoiceEvent& e) {
    return Fighter(m, e.line == 0 ? m->ownSlot : e.fighter);
}

int32_t OnSound(CNetBattleMode* m, const NetIncoming& in) {
    NetSoundEvent e;
    if (!DecodeNetSoundEvent(in.payload, in.size, &e)) return 1;
    // Sounds from 112 on are the battle's own (not a fighter's), played outside the lock.
    if (e.sound >= 112) {
        bool present;
        {
            // The inner scope ends the lock before the sound is played.
            TableLock held(m->tableLock);
            // The named slot must still hold a fighter, although the sound isn't played on it.
            present = Fighter(m, e.fighter) != nullptr;
        }
        if (present) m->world->playPlainSound(e.sound);
        return 1;
    }
    TableLock held(m->tableLock);
    CChara* f = Fighter(m, e.fighter);
    if (!f) return 1;
    const CkldVector3 at = Vector(e.position);
    // A following sound ignores the sent position and takes the fighter's current one on this
    // machine; otherwise the sent position is used.
    if (e.follow)
        m->world->playFighterSound(f, e.sound, f->GetPosition(), 1, e.loop);
    else
        m->world->playFighterSound(f, e.sound, &at, 0, e.loop);
    return 1;
}

int32_t OnVoice(CNetBattleMode* m, const NetIncoming& in) {
    NetVoiceEvent e;
    if (!DecodeNetVoiceEvent(in.kind, in.payload, in.size, &e)) return 1;
    TableLock held(m->tableLock);
    CChara* f = VoiceFighter(m, e);
    if (!f || !Fighter(m, e.fighter)) return 1;
    if (in.kind == NET_MSG_VOICE)
        m->world->playVoice(f, e.line);
    else if (e.line == 0xFF)
        m->world->stopVoice(Fighter(m, e.fighter));
    else
        m->world->stopVoiceLine(f, e.line);
    return 1;
}

int32_t OnEffectSpawn(CNetBattleMode* m, const NetIncoming& in) {
    NetEffectSpawnEvent e;
    if (!DecodeNetEffectSpawnEvent(in.payload, in.size, &e)) return 1;
    TableLock held(m->tableLock);
    CChara* f = Fighter(m, e.fighter);
    if (!f) return 1;
    // Both vectors are always passed on, since the decoder fills both and always sets their flags.
    const CkldVector3 at = Vector(e.position), rotation = Vector(e.rotation);
    m->world->spawnEffect(f, &at, &rotation, e.releaseWhenDone, e.effect, e.loop, e.startTime, e.attachTarget,
                          e.attachA, e.attachB);
    return 1;
}

int32_t OnEffectRelease(CNetBattleMode* m, const NetIncoming& in) {
    NetEffectReleaseEvent e;
    if (!DecodeNetEffectReleaseEvent(in.payload, in.size, &e)) return 1;
    TableLock held(m->tableLock);
    if (CChara* f = Fighter(m, e.fighter)) m->world->releaseEffectSlot(f, e.slot);
    return 1;
}

int32_t OnShotCreate(CNetBattleMode* m, const NetIncoming& in) {
    NetShotCreateEvent e;
    if (!DecodeNetShotCreateEvent(in.payload, in.size, &e)) return 1;
    TableLock held(m->tableLock);
    // Owner and target go on as slot numbers together with the fighter table. A slot without a
    // fighter doesn't stop the event here, unlike in the handlers that act on one fighter.
    m->world->createShot(e.position, e.direction, e.strength, e.type, e.owner, e.target, e.serial,
                         m->fighters);
    return 1;
}

int32_t OnShotSerial(CNetBattleMode* m, const NetIncoming& in) {
    uint16_t serial;
    if (!DecodeNetShotSerial(in.kind, in.payload, in.size, &serial)) return 1;
    TableLock held(m->tableLock);
    // A shot is found by its serial alone, so no fighter is looked up.
    if (in.kind == NET_MSG_SHOT_SECOND_PHASE)
        m->world->launchShot(serial);
    else
        m->world->destroyShot(serial);
    return 1;
}

int32_t OnModelChange(CNetBattleMode* m, const NetIncoming& in) {
    NetModelChangeEvent e;
    if (!DecodeNetModelChangeEvent(in.payload, in.size, &e)) return 1;
    TableLock held(m->tableLock);
    if (CChara* f = Fighter(m, e.fighter)) m->world->changeForm(f, e.form);
    return 1;
}

// The bit index counts the fighter's own bits, then its first child's, then its second's.
int32_t OnBitState(CNetBattleMode* m, const NetIncoming& in) {
    NetBitStateEvent e;
    if (!DecodeNetBitStateEvent(in.payload, in.size, &e)) return 1;
    TableLock held(m->tableLock);
    CChara* f = Fighter(m, e.fighter);
    if (!f) return 1;
    uint32_t bit = e.bit;
    CChara* holder = bit < f->GetBitCount() ? f : nullptr;
    if (!holder) {
        // Example: the fighter has 3 bits and its children 2 and 4. Index 6 becomes 3 here, then 1
        // after the first child, so it means bit 1 of the second child. Each subtraction follows a
        // failed less-than test, so the unsigned index can't wrap.
        bit -= f->GetBitCount();
        for (CChara* child : f->children) {
            // An empty child slot takes up no indices.
            if (!child) continue;
            if (bit < child->GetBitCount()) {
                holder = child;
                break;
            }
            bit -= child->GetBitCount();
        }
    }
    // An index past the last child's bits has no holder and is dropped.
    if (!holder) return 1;
    const CkldVector3 first = Vector(e.first), second = Vector(e.second);
    // The world gets the index within the holder, not the one sent. A target of 0xFF becomes a
    // null fighter.
    m->world->setBitState(holder, &first, &second, Fighter(m, e.target), e.value, uint8_t(bit));
    return 1;
}

int32_t OnWeaponAnimation(CNetBattleMode* m, const NetIncoming& in) {
    NetWeaponAnimationEvent e;
    if (!DecodeNetWeaponAnimationEvent(in.payload, in.size, &e)) return 1;
    TableLock held(m->tableLock);
    CChara* f = Fighter(m, e.fighter);
    // The decoder accepts any weapon byte, so it is held against this fighter's own weapon count
    // here.
    if (f && e.weapon < f->weaponCount) m->world->setWeapon(f, e.weapon, e.animation, 1);
    return 1;
}

int32_t OnSpawnPartner(CNetBattleMode* m, const NetIncoming& in) {
    NetSpawnPartnerEvent e;
    // The spawn slot is tested before the lock is taken, because the decoder lets any value
    // through.
    if (!DecodeNetSpawnPartnerEvent(in.payload, in.size, &e) || e.spawn >= CHARA_CHILD_SLOTS) return 1;
    TableLock held(m->tableLock);
    const CkldVector3 at = Vector(e.position);
    if (CChara* owner = Fighter(m, e.owner)) m->world->spawnChild(owner, e.character, &at, e.spawn);
    return 1;
}

int32_t OnChildState(CNetBattleMode* m, const NetIncoming& in) {
    NetChildStateEvent e;
    if (!DecodeNetChildStateEvent(in.payload, in.size, &e)) return 1;
    TableLock held(m->tableLock);
    CChara* owner = Fighter(m, e.owner);
    // The decoder has limited the child index to 0 or 1, so no further range test is made before
    // indexing.
    CChara* child = owner ? owner->children[e.child] : nullptr;
    // The weapon is checked before the state is applied, so a bad weapon byte drops the whole
    // event rather than half of it.
    if (!child || e.weapon >= child->weaponCount) return 1;
    tag_KLDCHARANETSTATE state;
    static_assert(sizeof state.bytes == sizeof e.state, "a child's state is a full state record");
    memcpy(state.bytes, e.state, sizeof state.bytes);
    // The weapon follows only when the world accepts the state, which keeps the two in step.
    if (m->world->applyState(child, &state, m->fighters))
        m->world->setWeapon(child, e.weapon, e.weaponAnimation, 0);
    return 1;
}

int32_t OnRemoveChildren(CNetBattleMode* m, const NetIncoming& in) {
    uint8_t slot;
    if (!DecodeNetSlotByte(NET_MSG_REMOVE_CHILDREN, in.payload, in.size, &slot)) return 1;
    TableLock held(m->tableLock);
    // Fighter also answers null for a slot out of range, so the slot byte needs no test of its own
    // here.
    if (CChara* f = Fighter(m, slot)) m->world->removeChildren(f);
    return 1;
}

int32_t OnStopLoopSound(CNetBattleMode* m, const NetIncoming& in) {
    uint8_t slot;
    if (!DecodeNetSlotByte(NET_MSG_STOP_LOOP_SOUND, in.payload, in.size, &slot)) return 1;
    TableLock held(m->tableLock);
    if (CChara* f = Fighter(m, slot)) m->world->stopLoopSound(f);
    return 1;
}

typedef int32_t (*EventHandler)(CNetBattleMode* m, const NetIncoming& in);
// Kinds 12 to 26 in order.
const EventHandler kEvents[] = {
    OnSound,         OnStopLoopSound,   OnVoice,        OnVoice,      OnEffectSpawn,
    OnEffectRelease, OnShotCreate,      OnShotSerial,   OnShotSerial, OnModelChange,
    OnBitState,      OnWeaponAnimation, OnSpawnPartner, OnChildState, OnRemoveChildren,
};
// This checks the count but not the order. Kind 14 must find OnVoice at index 14 - 12 = 2, so a
// new kind needs its handler at the matching place.
static_assert(sizeof kEvents / sizeof kEvents[0] == NET_MSG_REMOVE_CHILDREN - NET_MSG_SOUND + 1,
              "one handler per event kind");
} // namespace

int32_t OnBattleEvent(const NetIncoming& in) {
    // The range test must come before the table lookup, since the kind less NET_MSG_SOUND is used
    // as the index without another check.
    if (in.kind < NET_MSG_SOUND || in.kind > NET_MSG_REMOVE_CHILDREN) return 1;
    if (!IsFromHostToClient(in) || !InNetBattleStates(in.mode)) return 1;
    return kEvents[in.kind - NET_MSG_SOUND](in.mode, in);
}
