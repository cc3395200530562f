// The shot record, the global shot list between its two sentinels, and the draw buffers
// every shot shares.
#pragma once

#include "engine/math/vector.h"
#include "fighter/chara_link.h"

#include <cstdint>

struct CChara;
struct CEffectInstance;
struct CStage;

// One shot type's parameters; each shot works on its own copy.
struct tag_KLDSHOTPARAM {
    uint8_t type;
    uint8_t category;
    float lifetime;
    int16_t power;
    float knock;
    float turnRate;
    float speed;
    float hitInterval;
    uint8_t maxHits;
    float radius;
    uint8_t reaction;
    uint8_t attackLevel;
    uint16_t hitEffect;
    uint16_t drawId;
    uint32_t blendMode;
    uint8_t queued;
    uint8_t vanishOnHit;
};

// The trail points of a shot, the newest first; the arrays belong to the shot.
struct ShotTrail {
    uint8_t count;
    float interval;
    float timer;
    float taper;
    CkldVector3* points;
    CkldVector3* angles;
};

enum { SHOT_FIGHTER_SLOTS = 32 };

struct CShot {
    CkldVector3 position;
    CkldVector3 direction;
    CkldVector3 step;
    uint8_t alpha;
    uint8_t hitCounts[SHOT_FIGHTER_SLOTS];
    uint8_t stageCount;
    float hitTimers[SHOT_FIGHTER_SLOTS];
    float stageTimer;
    tag_KLDSHOTPARAM param;
    ShotTrail trail;
    CShot* next;
    CShot* prev;
    CCharaLink owner; // null once that fighter has ended
    CCharaLink target;
    CEffectInstance* effects[3];
    uint16_t serial;

    // Every field zero but the alpha, 255.
    CShot();
    // Frees the trail and the shot's effect instances, unlinks the shot and frees it.
    void Destroy();
    // Ends the shot at its next update (its lifetime becomes 0).
    void Kill();
    // Starts the second phase of a waiting shot; non-zero tells the caller to drop the shot
    // from its fighter's list.
    uint32_t Launch();

    CkldVector3* GetDirection() { return &direction; }
    tag_KLDSHOTPARAM* GetParam() { return &param; }
    uint8_t GetType() const { return param.type; }
    float GetRadius() const { return param.radius; }
    CChara* GetTarget() const { return target; }
    CShot* GetNext() const { return next; }
    CShot* GetPrev() const { return prev; }
    uint16_t GetSerial() const { return serial; }
    void SetNext(CShot* s) { next = s; }
    void SetPrev(CShot* s) { prev = s; }
};

// A shared draw buffer: the bytes the drawing code fills and draws from, in its vertex
// format (0 for 16-bit indices).
struct CShotBuffer {
    uint32_t format;
    uint32_t size;
    uint8_t* data;
};

enum : uint32_t {
    SHOT_TUBE_RINGS = 20,
    SHOT_TUBE_VERTICES = SHOT_TUBE_RINGS * 4,
    SHOT_TUBE_INDICES = (SHOT_TUBE_RINGS - 1) * 24,
    SHOT_RIBBON_VERTICES = 40,
    SHOT_RIBBON_INDICES = (SHOT_RIBBON_VERTICES / 2 - 1) * 12,
};

// The list's head and tail sentinels (linked to each other) and the four shared buffers with
// both index patterns and the tube corners; 1, or 0 when a buffer cannot be had.
int InitShots();
// Destroys every live shot, deletes the sentinels and frees the buffers.
void ReleaseShots();
// Destroys every live shot and starts the serials again from 0.
void ClearShots();
// A new shot of type 0..148 at the position, linked at the end of the list; direction null:
// aimed at the target with a random scatter. Serial 0xFFFF takes the next automatic serial.
// Null when it cannot be allocated or initialised.
CShot* CreateShot(const CkldVector3* position, const CkldVector3* direction, float value, uint8_t type,
                  CChara* owner, CChara* target, uint16_t serial);
// The first live shot with that serial, or null.
CShot* FindShotBySerial(uint16_t serial);
// Runs every live shot's update once.
void UpdateShots();

// The sentinels; null while the list is not set up.
CShot* GetShotListHead();
CShot* GetShotListTail();
extern uint16_t ShotSerialCounter;

// The buffers; null while the list is not set up.
CShotBuffer* GetShotTubeVertexBuffer();
CShotBuffer* GetShotTubeIndexBuffer();
CShotBuffer* GetShotRibbonVertexBuffer();
CShotBuffer* GetShotRibbonIndexBuffer();
// Four unit directions across the tube, at 45, 225, 135 and 315 degrees.
const CkldVector3* GetShotTubeCorners();
