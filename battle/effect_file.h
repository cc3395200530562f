// The records of an effect definition file (.efc, versions 1.02 to 1.09) and its reader.
#pragma once

#include "engine/math/vector.h"

#include <cstddef>
#include <cstdint>

enum : uint32_t {
    EFC_NAME_SIZE = 260,
    EFC_KEY_BYTES_OLD = 52, // up to 1.03: no UV offsets
    EFC_KEY_BYTES = 60,
    EFC_FRAME_BYTES = 16,
    EFC_MAX_RIBBONS = 6,
    EFC_MAX_SEGMENTS = 48, // the shared ribbon buffer holds 50 vertex pairs
};

// Element flags of an emitter.
enum : uint8_t {
    EFC_LERP_POSITION = 0x01,
    EFC_LERP_ROTATION = 0x02,
    EFC_LERP_SCALE = 0x04,
    EFC_LERP_ALPHA = 0x08,
    EFC_LERP_COLOUR = 0x10,
    EFC_TRAIL = 0x40,
    EFC_PATH = 0x80,
};
// Particle motion flags.
enum : uint8_t {
    EFC_SHRINK_X = 0x01,
    EFC_SHRINK_Y = 0x02,
    EFC_SHRINK_Z = 0x04,
    EFC_MOVE_X = 0x08,
    EFC_MOVE_Y = 0x10,
    EFC_MOVE_Z = 0x20,
    EFC_SPIN_Y = 0x40,
    EFC_ORIENT = 0x80,
};
enum : uint8_t { EFC_KIND_MESH = 1, EFC_KIND_TEXTURE = 2 };
enum : uint8_t { EFC_PATH_JAGGED = 0x01, EFC_PATH_CURVED = 0x02 };

struct tag_KLDEFCKEY {
    float time;
    CkldVector3 position;
    CkldVector3 rotation; // degrees
    CkldVector3 scale;    // x is also a ribbon's half-width
    uint8_t alpha, red, green, blue;
    uint8_t textureMap[8]; // texture override per mesh material
    float offsetU, offsetV;
};

struct tag_KLDEFCFRAME {
    int32_t left, top, right, bottom; // texels
};

struct tag_KLDEFCEMITTER {
    char file[EFC_NAME_SIZE]; // texture (kind 2) or mesh (kind 1); empty = none
    uint8_t kind;
    uint8_t flags;
    uint32_t queue;     // into the translucent queue instead of drawn at once
    uint32_t billboard; // faces the camera
    uint32_t blendMode;
    float start, end; // the emitter's window, seconds from the instance start
    float radius;     // bounding sphere of a queued mesh, set at load
    CkldVector3 centre;
    uint32_t keyCount;
    tag_KLDEFCKEY* keys; // owned
    uint32_t particleFlag;
    uint16_t particleCount;
    float spawnMin, spawnMax;
    uint32_t planar;
    uint8_t motion;
    float speed;
    float spinRate;     // degrees per second about y
    float acceleration; // vertical term of the y motion
    uint32_t frameListFlag;
    uint8_t frameCount;
    tag_KLDEFCFRAME* frames; // owned; null without a frame list
    uint8_t segments;        // trail length or path segments
    float trailScale, trailAlpha, trailInterval;
    CkldVector3 pathEnd;
    CkldVector3 jitter;
    float bendAmplitude;
    CkldVector3 bendPoint;
    uint8_t ribbonCount;
    uint8_t pathMode;
    uint16_t resourceId; // texture or mesh slot
};

struct tag_KLDEFCSOUND {
    char file[EFC_NAME_SIZE]; // empty = no sound
    float start;
    uint32_t playFlags; // 1 = looping
    float stop;         // of a looping sound
    int32_t startVolume;
    int32_t fade; // 0 none, below 0 fade mode 2, above 0 mode 1; the value is the step
    int32_t volume;
    uint16_t soundId;
};

// What every instance of a definition points at.
struct CEffectData {
    float version;
    uint8_t emitterCount;
    tag_KLDEFCEMITTER* emitters; // owned
    uint8_t soundCount;
    tag_KLDEFCSOUND* sounds; // owned
};

// Record sizes of one version; false for a version the reader does not take.
struct EfcRecordSizes {
    uint32_t emitter, sound, key;
};
bool GetEfcRecordSizes(float version, EfcRecordSizes* out);

// Parses a whole file into data (which must be empty). 1, or 0 with data left empty for a
// version outside 1.02-1.09 or a file shorter than its counts say.
int ParseEffectData(const uint8_t* bytes, size_t size, CEffectData* data);
void FreeEffectData(CEffectData* data);
