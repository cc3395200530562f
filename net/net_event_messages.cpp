// Wire forms of the mirrored battle events.
#include "net/net_event_messages.h"
#include "net/net_wire.h"

#include <cmath>
#include <cstring>

namespace {

// Packs battle event records into fixed byte layouts and unpacks them again, keeping no state
// between calls. Each decoder checks the message size before it reads a byte, then the fighter or
// type bytes that have limits, and only then fills the record. Where a position or float fails
// later, the record is already partly written, so a caller must drop it when the answer is false.
// The encoders that pack a position through EncodeNetPosition can fail too, and their buffer must
// then not be sent.
bool IsFighter(uint8_t b) {
    return b < NET_SLOTS;
}

// For fields where a fighter is optional: 0 to 3 and the no-fighter value pass, while 4 to 254
// fail.
bool IsFighterOrNone(uint8_t b) {
    return b < NET_SLOTS || b == NET_NO_FIGHTER;
}

void WriteFloats(uint8_t* out, const float* v, int n) {
    for (int i = 0; i < n; ++i)
        WireF32(out + 4 * i, v[i]);
}

// Reads all n values even after a bad one, so v is fully written; one NaN or infinity makes the
// answer false.
bool ReadFloats(const uint8_t* in, float* v, int n) {
    bool finite = true;
    for (int i = 0; i < n; ++i) {
        v[i] = WireGetF32(in + 4 * i);
        finite = finite && std::isfinite(v[i]);
    }
    return finite;
}
} // namespace

bool EncodeNetSoundEvent(const NetSoundEvent& m, uint8_t* out) {
    uint8_t position[6];
    // The position is packed into a scratch buffer first, so a failure leaves out untouched.
    if (!EncodeNetPosition(m.position, position)) return false;
    out[0] = m.fighter;
    out[1] = 0;
    WireU16(out + 2, m.sound);
    memcpy(out + 4, position, 6);
    out[10] = m.follow;
    out[11] = m.loop;
    return true;
}

bool DecodeNetSoundEvent(const uint8_t* in, int32_t size, NetSoundEvent* m) {
    if (!IsNetMessageSized(NET_MSG_SOUND, size, in) || !IsFighter(in[0])) return false;
    m->fighter = in[0];
    m->sound = WireGetU16(in + 2);
    // Fighter and sound are already stored when a bad position ends the decoding.
    if (!DecodeNetPosition(in + 4, m->position)) return false;
    m->follow = in[10];
    m->loop = in[11];
    return true;
}

void EncodeNetVoiceEvent(const NetVoiceEvent& m, uint8_t* out) {
    out[0] = m.line;
    out[1] = m.fighter;
}

bool DecodeNetVoiceEvent(uint32_t kind, const uint8_t* in, int32_t size, NetVoiceEvent* m) {
    // Play and stop share one layout. The kind is tested first so that no other kind's size can be
    // accepted here.
    if ((kind != NET_MSG_VOICE && kind != NET_MSG_STOP_VOICE) || !IsNetMessageSized(kind, size, in) ||
        !IsFighter(in[1]))
        return false;
    m->line = in[0];
    m->fighter = in[1];
    return true;
}

bool EncodeNetEffectSpawnEvent(const NetEffectSpawnEvent& m, uint8_t* out) {
    // The message carries no flag for a missing position or rotation; its six bytes simply stay
    // zero.
    memset(out, 0, 24);
    if (m.hasPosition && !EncodeNetPosition(m.position, out)) return false;
    if (m.hasRotation) EncodeNetRotation(m.rotation, out + 6);
    out[12] = m.releaseWhenDone;
    out[13] = m.loop;
    WireU16(out + 14, m.effect);
    WireF32(out + 16, m.startTime);
    out[20] = m.attachTarget;
    out[21] = m.attachA;
    out[22] = m.attachB;
    out[23] = m.fighter;
    return true;
}

bool DecodeNetEffectSpawnEvent(const uint8_t* in, int32_t size, NetEffectSpawnEvent* m) {
    if (!IsNetMessageSized(NET_MSG_EFFECT_SPAWN, size, in) || !IsFighter(in[23])) return false;
    // Both flags are set whatever the sender had, because the bytes can't tell a missing vector
    // from a packed one. An event sent without a position therefore arrives with hasPosition true.
    m->hasPosition = m->hasRotation = true;
    if (!DecodeNetPosition(in, m->position)) return false;
    DecodeNetRotation(in + 6, m->rotation);
    m->releaseWhenDone = in[12];
    m->loop = in[13];
    m->effect = WireGetU16(in + 14);
    m->startTime = WireGetF32(in + 16);
    m->attachTarget = in[20];
    m->attachA = in[21];
    m->attachB = in[22];
    m->fighter = in[23];
    // The start time is checked last, when the whole record has been filled.
    return std::isfinite(m->startTime);
}

void EncodeNetEffectReleaseEvent(const NetEffectReleaseEvent& m, uint8_t* out) {
    out[0] = m.slot;
    out[1] = m.fighter;
}

bool DecodeNetEffectReleaseEvent(const uint8_t* in, int32_t size, NetEffectReleaseEvent* m) {
    if (!IsNetMessageSized(NET_MSG_EFFECT_RELEASE, size, in) || !IsFighter(in[1])) return false;
    m->slot = in[0];
    m->fighter = in[1];
    return true;
}

bool EncodeNetShotCreateEvent(const NetShotCreateEvent& m, uint8_t* out) {
    // Clears the gaps in the layout: bytes 6, 7, 27, 30 and 31 are written by no field and go out
    // as zero.
    memset(out, 0, 32);
    if (!EncodeNetPosition(m.position, out)) return false;
    WriteFloats(out + 8, m.direction, 3);
    WireF32(out + 20, m.strength);
    out[24] = m.type;
    out[25] = m.owner;
    out[26] = m.target;
    WireU16(out + 28, m.serial);
    return true;
}

bool DecodeNetShotCreateEvent(const uint8_t* in, int32_t size, NetShotCreateEvent* m) {
    // Shot types run 0-148.
    if (!IsNetMessageSized(NET_MSG_SHOT_CREATE, size, in) || in[24] > 148) return false;
    if (!DecodeNetPosition(in, m->position)) return false;
    // When the direction isn't finite, && skips the strength, which then stays unread; the answer
    // is false either way.
    bool finite = ReadFloats(in + 8, m->direction, 3) && ReadFloats(in + 20, &m->strength, 1);
    m->type = in[24];
    // Bytes of 4 or more name no fighter.
    m->owner = IsFighter(in[25]) ? in[25] : NET_NO_FIGHTER;
    // A target byte of 7 becomes NET_NO_FIGHTER and the shot is kept, whereas the bit state
    // decoder refuses the whole message for such a target.
    m->target = IsFighter(in[26]) ? in[26] : NET_NO_FIGHTER;
    m->serial = WireGetU16(in + 28);
    return finite;
}

void EncodeNetShotSerial(uint16_t serial, uint8_t* out) {
    WireU16(out, serial);
}

bool DecodeNetShotSerial(uint32_t kind, const uint8_t* in, int32_t size, uint16_t* serial) {
    // The second-phase and destroy messages differ only in kind, so the caller must pass the kind
    // it received.
    if ((kind != NET_MSG_SHOT_SECOND_PHASE && kind != NET_MSG_SHOT_DESTROY) ||
        !IsNetMessageSized(kind, size, in))
        return false;
    *serial = WireGetU16(in);
    return true;
}

void EncodeNetModelChangeEvent(const NetModelChangeEvent& m, uint8_t* out) {
    out[0] = m.form;
    out[1] = m.fighter;
}

bool DecodeNetModelChangeEvent(const uint8_t* in, int32_t size, NetModelChangeEvent* m) {
    if (!IsNetMessageSized(NET_MSG_MODEL_CHANGE, size, in) || !IsFighter(in[1])) return false;
    m->form = in[0];
    m->fighter = in[1];
    return true;
}

void EncodeNetBitStateEvent(const NetBitStateEvent& m, uint8_t* out) {
    WriteFloats(out, m.first, 3);
    WriteFloats(out + 12, m.second, 3);
    out[24] = m.value;
    out[25] = m.fighter;
    out[26] = m.target;
    out[27] = m.bit;
}

bool DecodeNetBitStateEvent(const uint8_t* in, int32_t size, NetBitStateEvent* m) {
    if (!IsNetMessageSized(NET_MSG_BIT_STATE, size, in) || !IsFighter(in[25]) || !IsFighterOrNone(in[26]))
        return false;
    // If the first vector isn't finite, the second is not read.
    bool finite = ReadFloats(in, m->first, 3) && ReadFloats(in + 12, m->second, 3);
    m->value = in[24];
    m->fighter = in[25];
    m->target = in[26];
    m->bit = in[27];
    return finite;
}

void EncodeNetWeaponAnimationEvent(const NetWeaponAnimationEvent& m, uint8_t* out) {
    out[0] = m.fighter;
    out[1] = m.weapon;
    out[2] = m.animation;
}

bool DecodeNetWeaponAnimationEvent(const uint8_t* in, int32_t size, NetWeaponAnimationEvent* m) {
    if (!IsNetMessageSized(NET_MSG_WEAPON_ANIMATION, size, in) || !IsFighter(in[0])) return false;
    m->fighter = in[0];
    m->weapon = in[1];
    m->animation = in[2];
    return true;
}

void EncodeNetSpawnPartnerEvent(const NetSpawnPartnerEvent& m, uint8_t* out) {
    // This position travels as three full floats in bytes 0 to 11, not in the six-byte form, so
    // encoding can't fail.
    WriteFloats(out, m.position, 3);
    out[12] = m.character;
    out[13] = m.owner;
    out[14] = m.spawn;
    // Fills the sixteenth byte so that no stale buffer content is sent.
    out[15] = 0;
}

bool DecodeNetSpawnPartnerEvent(const uint8_t* in, int32_t size, NetSpawnPartnerEvent* m) {
    // Only the owner is checked here. The spawn byte passes with any value, and the receiver must
    // compare it with the number of child slots.
    if (!IsNetMessageSized(NET_MSG_SPAWN_PARTNER, size, in) || !IsFighter(in[13])) return false;
    bool finite = ReadFloats(in, m->position, 3);
    m->character = in[12];
    m->owner = in[13];
    m->spawn = in[14];
    return finite;
}

void EncodeNetChildStateEvent(const NetChildStateEvent& m, uint8_t* out) {
    // The owner is written at byte 25, so the state may take at most 25 bytes; the end of a longer
    // one would be overwritten.
    memcpy(out, m.state, NET_STATE_SIZE);
    out[25] = m.owner;
    out[26] = m.child;
    out[27] = m.weapon;
    out[28] = m.weaponAnimation;
}

bool DecodeNetChildStateEvent(const uint8_t* in, int32_t size, NetChildStateEvent* m) {
    // The child byte is limited to 0 or 1 because the receiver indexes the owner's children with
    // it. The weapon byte is left to the receiver, which knows the child's weapon count.
    if (!IsNetMessageSized(NET_MSG_CHILD_STATE, size, in) || !IsFighter(in[25]) || in[26] > 1) return false;
    memcpy(m->state, in, NET_STATE_SIZE);
    m->owner = in[25];
    m->child = in[26];
    m->weapon = in[27];
    m->weaponAnimation = in[28];
    return true;
}
