// Payloads of the mirrored battle events (sounds, voices, effects, shots, forms, bits, weapon
// animations and child fighters) as records. Decoders refuse a wrong size, a fighter byte
// outside 0-3 (0xFF only where a fighter is optional) and floats that are not finite.
#pragma once

#include "net/net_messages.h"

#include <cstdint>

struct NetSoundEvent { // kind 12, 12 bytes
    uint8_t fighter;
    uint16_t sound;
    float position[3];
    uint8_t follow;
    uint8_t loop;
};
// False (nothing written) when the position cannot travel.
bool EncodeNetSoundEvent(const NetSoundEvent& m, uint8_t* out);
bool DecodeNetSoundEvent(const uint8_t* in, int32_t size, NetSoundEvent* m);

struct NetVoiceEvent { // kinds 14 (play) and 15 (stop), 2 bytes
    uint8_t line;      // 0xFF in kind 15: the voice now playing
    uint8_t fighter;
};
void EncodeNetVoiceEvent(const NetVoiceEvent& m, uint8_t* out);
bool DecodeNetVoiceEvent(uint32_t kind, const uint8_t* in, int32_t size, NetVoiceEvent* m);

struct NetEffectSpawnEvent { // kind 16, 24 bytes
    bool hasPosition;
    float position[3];
    bool hasRotation;
    float rotation[3];
    uint8_t releaseWhenDone;
    uint8_t loop;
    uint16_t effect;
    float startTime;
    uint8_t attachTarget;
    uint8_t attachA;
    uint8_t attachB;
    uint8_t fighter;
};
bool EncodeNetEffectSpawnEvent(const NetEffectSpawnEvent& m, uint8_t* out);
bool DecodeNetEffectSpawnEvent(const uint8_t* in, int32_t size, NetEffectSpawnEvent* m);

struct NetEffectReleaseEvent { // kind 17, 2 bytes
    uint8_t slot;
    uint8_t fighter;
};
void EncodeNetEffectReleaseEvent(const NetEffectReleaseEvent& m, uint8_t* out);
bool DecodeNetEffectReleaseEvent(const uint8_t* in, int32_t size, NetEffectReleaseEvent* m);

struct NetShotCreateEvent { // kind 18, 32 bytes
    float position[3];
    float direction[3]; // unit
    float strength;
    uint8_t type;   // 0-148
    uint8_t owner;  // 0xFF none
    uint8_t target; // 0xFF none
    uint16_t serial;
};
bool EncodeNetShotCreateEvent(const NetShotCreateEvent& m, uint8_t* out);
bool DecodeNetShotCreateEvent(const uint8_t* in, int32_t size, NetShotCreateEvent* m);

// Kinds 19 and 20: one u16 shot serial.
void EncodeNetShotSerial(uint16_t serial, uint8_t* out);
bool DecodeNetShotSerial(uint32_t kind, const uint8_t* in, int32_t size, uint16_t* serial);

struct NetModelChangeEvent { // kind 21, 2 bytes
    uint8_t form;
    uint8_t fighter;
};
void EncodeNetModelChangeEvent(const NetModelChangeEvent& m, uint8_t* out);
bool DecodeNetModelChangeEvent(const uint8_t* in, int32_t size, NetModelChangeEvent* m);

struct NetBitStateEvent { // kind 22, 28 bytes
    float first[3];
    float second[3];
    uint8_t value;
    uint8_t fighter;
    uint8_t target; // 0xFF none
    uint8_t bit;
};
void EncodeNetBitStateEvent(const NetBitStateEvent& m, uint8_t* out);
bool DecodeNetBitStateEvent(const uint8_t* in, int32_t size, NetBitStateEvent* m);

struct NetWeaponAnimationEvent { // kind 23, 3 bytes
    uint8_t fighter;
    uint8_t weapon;
    uint8_t animation;
};
void EncodeNetWeaponAnimationEvent(const NetWeaponAnimationEvent& m, uint8_t* out);
bool DecodeNetWeaponAnimationEvent(const uint8_t* in, int32_t size, NetWeaponAnimationEvent* m);

struct NetSpawnPartnerEvent { // kind 24, 16 bytes
    float position[3];
    uint8_t character;
    uint8_t owner;
    uint8_t spawn;
};
void EncodeNetSpawnPartnerEvent(const NetSpawnPartnerEvent& m, uint8_t* out);
bool DecodeNetSpawnPartnerEvent(const uint8_t* in, int32_t size, NetSpawnPartnerEvent* m);

struct NetChildStateEvent { // kind 25, 29 bytes
    uint8_t state[NET_STATE_SIZE];
    uint8_t owner;
    uint8_t child; // 0 or 1
    uint8_t weapon;
    uint8_t weaponAnimation;
};
void EncodeNetChildStateEvent(const NetChildStateEvent& m, uint8_t* out);
bool DecodeNetChildStateEvent(const uint8_t* in, int32_t size, NetChildStateEvent* m);
