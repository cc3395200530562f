// The shot record, the global shot list between its two sentinels, and the draw buffers
// every shot shares.
#pragma once

#include "battle/effect_instance.h"
#include "battle/shot_params.h"
#include "engine/math/vector.h"
#include "fighter/chara_link.h"

#include <cstdint>

struct CBattleCamera;
struct CChara;
struct CStage;

// The trail points of a shot, the newest first; the arrays belong to the shot. Some types keep
// other points or clocks here (their set-up and update say which).
struct ShotTrail {
    uint8_t count;
    float interval;
    float timer;
    float taper;
    CkldVector3* points;
    CkldVector3* angles;
};

enum { SHOT_FIGHTER_SLOTS = 32 };

// The drawId of a summoned figure that holds no instance of its skinned model.
const uint16_t SHOT_NO_INSTANCE = 0xFFFF;

// Why a shot's follow-up runs (SpawnSubShot).
enum : uint8_t {
    SUB_SHOT_ENDED = 0,   // the shot ended by itself; no fighter
    SUB_SHOT_HIT = 1,     // it struck a fighter's hit sphere
    SUB_SHOT_GUARDED = 2, // a fighter's guard took it
    SUB_SHOT_STAGE = 3,   // it met the stage
    SUB_SHOT_CLASH = 4,   // it met another shot; no fighter
};

// Result bits of a clash between two shots.
enum : uint32_t { CLASH_CONTACT = 1, CLASH_THIS_DESTROYED = 2, CLASH_OTHER_DESTROYED = 4 };

struct CShot {
    CkldVector3 position;
    CkldVector3 direction;
    CkldVector3 step; // this frame's motion; for a beam the vector from its start to its tip
    uint8_t alpha;    // draw alpha, or a small phase counter of some types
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
    CCharaLink catcher;       // a fighter whose barrier keeps this shot in its first shot slot
    CEffectHandle effects[3]; // E1, E2, E3: resolve to null once the instance has ended
    uint16_t serial;
    int32_t queueEntry; // its entry in this frame's queued draws, -1 none

    // Every field zero but the alpha, 255.
    CShot();
    // Frees the trail and the shot's effect instances, unlinks the shot and frees it.
    void Destroy();
    // Ends the shot at its next update (its lifetime becomes 0).
    void Kill();

    // The live instance of effect slot n (0 to 2), or null.
    CEffectInstance* Effect(uint32_t n) const;
    // Destroys the instance of slot n and empties the slot.
    void ReleaseEffect(uint32_t n);

    // ---- Set-up by type (shot_setup.cpp) ----
    // Places, aims and sets up a constructed shot of the type; null for a type above 148.
    CShot* InitShotByType(const CkldVector3* position, const CkldVector3* direction, float strength,
                          uint8_t type, CChara* owner, CChara* target, uint16_t serial);

    // ---- Update by category (shot_update.cpp, shot_area.cpp, shot_figures.cpp) ----
    // One frame of the shot; it may destroy the shot.
    void UpdateShot();
    void UpdateEffectShot();
    void UpdateTrailShot();
    void UpdateBeamShot();
    void UpdateAreaShot();
    void UpdateFigureShot();
    void UpdateWalkerShot();
    void UpdateSummonShot();

    // ---- Held and charged shots (shot_launch.cpp) ----
    // Starts the second phase of a waiting shot; non-zero tells the caller to drop the shot
    // from its fighter's list.
    uint32_t Launch();
    // Keeps a waiting shot (radius 0 or below) in front of its owner.
    void ApplyHoldingRules();

    // ---- Follow-ups (shot_sub_shots.cpp) ----
    // The type's follow-up for a reason; the fighter may be null. Never destroys this shot.
    void SpawnSubShot(CChara* fighter, const CkldVector3* point, uint8_t reason);

    // ---- Against fighters (shot_hit_chara.cpp, shot_special_hits.cpp) ----
    uint32_t HitChara(CChara* fighter);
    uint32_t HitCharaByMarker(CChara* fighter);
    // Touch only: the hit effect, the beam cut (cut set) and the shot's own end; no damage.
    uint32_t HitTestChara(CChara* fighter, uint32_t cut);
    uint32_t HitCharaByBlast(CChara* fighter);
    uint32_t HitCharaByParticles(CChara* fighter);
    uint32_t HitCharaByTrail(CChara* fighter);
    // Pulls and solid blocking of a moving fighter (its displacement).
    void BlockChara(CChara* fighter);
    uint32_t HitTestMarker(CChara* fighter, const CkldVector3* motion);
    uint32_t IsHeadingAt(CChara* fighter);

    // ---- Against the stage (shot_stage.cpp) ----
    // Tests this frame's motion against the stage and then moves the shot.
    uint32_t HitStage(CStage* stage);
    uint32_t BurnThroughStage(CStage* stage);
    uint32_t EmitPathEffects(CStage* stage);
    // Owner-held beams follow the owner's muzzle and facing.
    uint32_t FollowOwner();

    // ---- Against other shots (shot_clash.cpp) ----
    uint32_t ClashShot(CShot* other, uint32_t destroy);
    uint32_t HitShotByFigure(CShot* other, uint32_t destroy);
    // Touch test; two beams cut each other back. contact may be null.
    uint32_t HitTestShot(CShot* other, CkldVector3* contact);

    // ---- Drawing (shot_draw.cpp, shot_marks.cpp) ----
    void Draw(uint8_t shaderLevel);
    void DrawQueued();
    // Sets the side flags (left, right, top, bottom) of a shot about to reach the fighter.
    void MarkThreat(const CBattleCamera* view, CChara* fighter, uint32_t* sides);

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
    // Live shots the list holds at most: a creation beyond it is refused.
    SHOT_LIVE_LIMIT = 1024,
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
// Null when it cannot be allocated or initialised, when the type is above 148, when a
// position, direction or value is not finite, when the list is not set up or already holds
// its limit of live shots.
CShot* CreateShot(const CkldVector3* position, const CkldVector3* direction, float value, uint8_t type,
                  CChara* owner, CChara* target, uint16_t serial);
// The first live shot with that serial, or null.
CShot* FindShotBySerial(uint16_t serial);
// Runs every live shot's update once.
void UpdateShots();
uint32_t GetLiveShotCount();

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
