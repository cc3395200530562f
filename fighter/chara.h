// The fighter record: one fighter on the field (a player's, a computer's, a reserve waiting
// off the field, or a child fighting beside its owner). A plain record with member functions
// and no virtual functions: the character's definition (`CCharaRecord`, copied in whole by the
// battle loaders), the battle state (`CCharaState`), the display name, motion and targeting.
// Operations are grouped by topic; each topic's code lives in its own files.
#pragma once

#include "fighter/battle_camera.h"
#include "fighter/chara_net_record.h"
#include "fighter/chara_record.h"
#include "fighter/chara_state.h"

#include <cstdint>

struct CSkinMeshRecord;
struct CStage;

struct CChara : CCharaRecord, CCharaState {
    char name[CHARA_NAME_BYTES];

    // Motion and targeting.
    uint8_t motion;
    float motionTime;
    float motionClock; // motion time already given to the skin instance
    float partMotionTime;
    float partMotionClock;
    int32_t skinInstance; // -1 none
    CCharaLink target;
    CCharaLink nearTarget; // the nearest fighter within 40 units
    CCharaLink extraTargets[CHARA_EXTRA_TARGETS];
    CkldVector3* hitSphereCentres;     // hitSphereCount, this frame
    CkldVector3* prevHitSphereCentres; // last frame
    uint32_t fighterBit;               // 1 << slot
    uint8_t team;
    CCharaStats stats;

    // Entry in the table of live fighters.
    uint32_t linkIndex;
    uint32_t linkGeneration;

    // ---- Record, lifetime, accessors, predicates and setters ----
    CChara();
    ~CChara();
    CChara(const CChara&) = delete;
    CChara& operator=(const CChara&) = delete;
    // Prepares a fighter whose character part has just been copied in.
    void ResetForBattle(uint32_t fighterBit, uint8_t team, uint8_t colour);
    // Releases what the fighter owns and its child fighters, runs the destructor and frees the
    // record (allocated with new as CChara, CPlayerChara or CComChara).
    void Destroy();

    CSkinMeshRecord* GetModel();
    uint8_t* GetMotionTable() { return motionTable; }
    uint8_t GetHitSphereCount() const { return hitSphereCount; }
    tag_KLDHITSPHERE* GetHitSpheres() { return hitSpheres; }
    tag_KLDVOICEENTRY* GetVoiceEntry(uint8_t n);
    uint8_t GetBitCount() const { return bitCount; }
    uint8_t GetFormId() const { return formId; }
    uint32_t IsActive() const { return active; }
    CkldVector3* GetPosition() { return &position; }
    CkldVector3* GetFacing() { return &facing; }
    void GetBodyCentre(CkldVector3* out) const;
    void GetBodySphereCentre(CkldVector3* out) const;
    CkldVector3* GetHitSphereCentres() { return hitSphereCentres; }
    CkldVector3* GetPrevHitSphereCentres() { return prevHitSphereCentres; }
    CkldVector3* GetHitSphereCentre(uint8_t n);
    CCharaState* GetStatusBlock() { return this; }
    CChara* GetTarget() const { return target; }
    uint32_t GetFighterBit() const { return fighterBit; }
    uint8_t GetTeam() const { return team; }
    uint8_t GetFighterIndex() const;
    float GetBoostDashCost() const;
    float GetMotionLength();
    CCameraOverride* GetActiveCamera();
    CCharaStats* GetBattleStats() { return &stats; }

    void SetPosition(const CkldVector3* v) { position.Copy(v); }
    void SetFacing(const CkldVector3* v) { facing.Copy(v); }
    void SetAlpha(float a);
    void SetTarget(CChara* fighter) { target = fighter; }
    void SetName(const char* text);
    void SetChatText(const char* text);
    void SetActionLocks(uint32_t locks) { actionLocks = locks; }
    void SetActive(uint32_t flag);
    void ApplyBattleRules(uint8_t training, uint8_t damageLevel, uint8_t mpLevel, uint8_t burstLevel,
                          uint8_t rule0, uint8_t rule1, uint8_t rule2, uint8_t rule3);
    void AddBurstGauge(float amount);
    void SetSkillCameraAtBody(const CkldVector3* offset, float pitch, float yaw, float height,
                              uint32_t followFacingUp);
    uint32_t FadeInSkillDarkness();
    uint32_t FadeOutSkillDarkness();

    uint32_t CanAct() const;
    uint32_t IsMotionFinished();
    uint32_t IsMotionNearEnd(float seconds);
    uint32_t IsLoopingMotion() const;
    uint32_t IsIdle() const;
    uint32_t IsBusy() const;
    uint32_t IsBoostDashing() const { return state == CHARA_BOOST_DASH; }
    uint32_t IsPushable() const;
    uint32_t AreBitsIdle(uint32_t ignore) const;
    uint32_t IsTargetNear() const;
    uint32_t IsAttackActive();
    uint32_t IsTrailShown() const;
    uint32_t IsGuarding() const;
    uint32_t IsPadSteeredSkill() const { return skillId == 2 || skillId == 37; }

    // ---- Services: motions, weapon, form, voices, sounds, effect slots ----
    void CreateAnimControllers();
    uint32_t SetMotion(uint8_t motion, uint32_t immediate, uint32_t force);
    void AdvanceAnimation(float rate);
    void UpdateAnimRate();
    void SetWeaponAnimation(uint8_t animation, uint32_t send);
    uint32_t UpdateWeaponAnimEnd();
    void SwitchWeapon(uint8_t row);
    void ChangeForm(const CCharaRecord* form, uint32_t send, uint32_t keepMotion);
    uint8_t PlayVoice(uint8_t line);
    void StopVoice();
    void StopVoiceLine(uint8_t line);
    uint8_t PlaySound(uint16_t sound, const CkldVector3* position, uint8_t mode, uint8_t loop);
    void StopLoopSound();
    uint32_t SpawnEffect(const CkldVector3* position, const CkldVector3* direction, uint8_t releaseWhenDone,
                         uint16_t effect, uint8_t loop, float startTime, uint8_t positionCode,
                         uint8_t rotationCode, uint8_t slot, uint32_t send);
    void SpawnPendingHitEffect();
    uint32_t ReleaseEffectSlot(uint8_t slot);
    uint8_t LetsMomentumCoast();
    // The handle kept in an effect slot (0 to 24, 26 + bit), null for any other number; and the
    // live instance in it, null when empty or ended.
    CEffectHandle* GetEffectSlotHandle(uint8_t slot);
    CEffectInstance* GetEffectSlot(uint8_t slot);

    // ---- Network state records ----
    // Writes the state record; writes the delta and answers 1 when a watched value differs
    // from the delta passed in (the last written). With a stage and a view record, the stage
    // writes the camera's view shaken by its quake (the shake setting off: unshaken).
    uint32_t PackNetState(tag_KLDCHARANETSTATE* out, tag_KLDCHARANETDELTA* delta, uint8_t* view,
                          const CBattleCamera* camera, CStage* stage, uint32_t shake);
    // A peer's record applied to this copy, refused whole when damaged: 1 applied, 0 refused.
    uint32_t ApplyNetState(const tag_KLDCHARANETSTATE* record, CChara** fighters);
    uint32_t ApplyNetDelta(const tag_KLDCHARANETDELTA* record);

    // ---- Child fighters ----
    // The child in children[slot], or null when refused.
    CChara* SpawnChildChara(const CCharaRecord* record, const CkldVector3* position, uint8_t slot,
                            uint32_t withEffect);
    void RemoveChildren(uint32_t withEffects, uint32_t send);

    // ---- Hit stun, down, knock-out and guard counter ----
    void KnockDown();
    uint32_t UpdateKnockout(uint8_t winningTeam);

    // ---- Appearance ----
    uint32_t SetTextureVariant(uint8_t entry, uint32_t list);
    uint32_t SetWeaponTextureVariant(uint8_t row, uint8_t entry, uint32_t list);
    uint32_t SetModelColour(float alpha, float red, float green, float blue);
    uint32_t SetWeaponColour(uint8_t row, float alpha, float red, float green, float blue);
    uint32_t SetMaterialAlpha(float alpha, uint8_t material);
    uint32_t UpdateExpression(uint8_t item0, uint8_t item1, uint8_t item2, float time, uint8_t* out0,
                              uint8_t* out1, uint8_t* out2, uint32_t loop);
    void DrawBitsModel(const CkldMatrix* world, CSkinMeshRecord* skin, uint32_t instance);
    void DrawTrail(const CkldVector3* first, const CkldVector3* second, uint8_t count);
    void DrawAfterimage();
    void DrawShadow(CStage* stage);

    // ---- Reactions, turning and respawn ----
    uint32_t IsHittable() const;
    uint32_t AcceptsReaction(uint8_t type, uint32_t strong) const;
    uint32_t CanStartEscape() const;
    uint8_t ChooseHitReaction(uint8_t type, const CkldVector3* direction) const;
    uint32_t TurnYawToward(const CkldVector3* direction, float rate);
    uint32_t TurnPitchToward(const CkldVector3* direction, float rate);
    void UpdateBlownAway();
    uint32_t Respawn(CStage* stage);

    // ---- Action-state machine ----
    int32_t RunState(CBattleCamera* camera, CChara** fighters, uint32_t count);
    uint32_t UpdateEscape();
    uint32_t UpdateRespawnDrop();
    void UpdateKnockoutCamera();

    // ---- Melee ----
    uint32_t StartMeleeAttack(uint8_t slot, uint32_t keepVelocity);
    uint32_t StartFixedMeleeAttack(uint32_t keepVelocity);
    uint32_t StartGuardCounter(CChara* attacker);
    uint32_t UpdateMelee(CBattleCamera* camera);
    // The next hit of a running combo, started when a finished hit had a melee request waiting
    // and the combo is not at its length.
    void ChainComboHit();

    // ---- Gauges, timers and escape ----
    void UpdateStatus();
    void UpdateGauges(uint32_t regenerate);
    uint32_t StartEscape();

    // ---- Skills ----
    uint32_t StartSkillA(uint8_t slot, uint8_t hold, uint32_t reset, uint32_t keepVelocity);
    uint32_t StartSkillB(uint8_t slot);
    uint32_t StartMagicWall();

    // ---- Intro pose ----
    void UpdateIntroPose(float t);

    // ---- Shots and the normal attack ----
    uint32_t StartShot(uint32_t keepVelocity);
    uint32_t UpdateShot();
    uint32_t StartNormalAttack();
    void UpdateNormalAttack();

    // ---- Guard, boost guard and MP charge ----
    uint32_t StartGuard(CBattleCamera* camera, uint32_t keepVelocity, float angle);
    uint32_t HoldGuard(float targetArc);
    uint32_t StartBoostGuard();
    uint32_t HoldBoostGuard();
    uint32_t ChargeMp();

    // ---- Walking, dashing, steps, boost dash and banish move ----
    void MoveInDirection(CBattleCamera* camera, float angle, uint32_t dash, uint32_t keepMotion);
    uint32_t StartStep(float angle);
    uint32_t StartBoostDash(CBattleCamera* camera, float angle);
    uint32_t UpdateBoostDash(CBattleCamera* camera);
    uint32_t StartBanishMove(float angle);
    void BanishMoveTo(CChara* other, float gap);

    // ---- Magic burst, bind release and bit state ----
    uint32_t MagicBurst();
    void ReleaseBind();
    uint32_t SetBitState(const CkldVector3* position, const CkldVector3* anchor, CChara* target, uint8_t type,
                         uint8_t index, uint32_t value);

    // ---- Movement and collision ----
    void ApplyMovement(CChara** others, uint8_t count, CStage* stage);
    void ClipMoveAgainstFighter(CChara* other);
    void ClipMoveAgainstStage(CStage* stage);
    uint32_t PushOutOfStage(CStage* stage);
    uint32_t IsPathBlockedByStage(const CkldVector3* displacement, CStage* stage);
    uint32_t BounceOffWall(const CkldVector3* normal);
    uint32_t ResolveContact(CChara* other);
    uint32_t PushFromGuard(CChara* other);
    uint32_t DropAtRandomStagePoint(CStage* stage);
    uint32_t DropAtRandomCentrePoint(CStage* stage);

    // ---- Battle camera and lock-on ----
    void UpdateBattleCamera(CBattleCamera* camera, CStage* stage);
    void SnapBattleCamera(CBattleCamera* camera, CStage* stage);
    void SetSkillCamera(float distance, float pitchOffset, float turn, const CkldVector3* lookAtOffset,
                        uint32_t followFacingUp, CChara* around);
    void PlaceCamera(CBattleCamera* camera, float distance, float pitchOffset, float turn,
                     const CkldVector3* lookAtOffset, uint32_t followFacingUp, CChara* around);
    void FindNearTarget(CChara** candidates, uint8_t count);
    void TurnTowardTarget(float rate);
    void DrawLockOnMarker(const CkldVector3* eye, CChara* marked, uint32_t colour);
    void UpdateAimVector();
    uint32_t UpdateAimBoneAngle();
    void GetBezierDirection(const CkldVector3* points, int32_t n, CkldVector3* point, CkldVector3* direction,
                            float t);

    // ---- Hits and damage ----
    // This fighter attacking target (null allowed): 1 when the attack reached it.
    uint32_t MeleeHitTest(CChara* target);
    uint32_t ResolveAttack(const CkldVector3* centre, const CkldVector3* step, float radius,
                           uint8_t attackKind, uint16_t effect, CChara* attacker, uint8_t source,
                           uint16_t damage, CkldVector3* contact);
    uint32_t ApplyHitReaction(uint16_t damage, float knockback, const CkldVector3* direction, uint8_t type,
                              CChara* attacker, uint32_t strong, uint32_t lethal);
    void ApplyDamage(int16_t damage, uint8_t type, CChara* attacker, uint32_t lethal);

    // ---- Drawing ----
    void Draw(const CkldVector3* camera, uint32_t nearLook, uint8_t shaderLevel);
    void DrawWeapon(CSkinMeshRecord* skin, float distance, uint32_t nearLook);
    void QueueDraw(const CkldVector3* camera, uint8_t shaderLevel);
    void QueueExtras();
    void DrawStageWallGlow(CStage* stage);

    // ---- Pose update and bits ----
    void UpdatePose();
    void UpdateBits();

    // ---- Battle HUD and markers ----
    // view: the chase camera of the view (its eye places the lock-on markers, its heading turns
    // the threat marks); rect: left, top, right, bottom of the view in pixels.
    void DrawHud(CStage* stage, const CBattleCamera* view, const int32_t* rect, CChara** others,
                 uint8_t count, float battleTime, uint32_t clock);
    void DrawStatusPanel(const int32_t* rect, uint8_t k, CChara* viewer);
    void DrawOverheadMarker();
    void DrawChatText();
};

// ---- Record ----
CStage* GetBattleStage();
void SetBattleStage(CStage* stage);
float PowInt(float x, int32_t n);
// The character record of a form (its place in the character index): null for 27 and above
// or past the index.
CCharaRecord* GetFormRecord(uint8_t form);

// ---- Child fighters ----
void UpdateChildFighters(CChara* owner);

// ---- Hit stun, down, knock-out and guard counter ----
uint32_t UpdateDownState(CChara* fighter, CBattleCamera* camera);
uint32_t UpdateGuardState(CChara* fighter, CBattleCamera* camera);

// ---- Appearance ----
uint32_t SampleExpressionTrack(const tag_KLDEXPRESSIONITEM* item, float time, uint8_t* out, uint32_t loop);
// rect: x, y, width.
void DrawTeamStockIcons(const int32_t* rect, uint8_t teamCount, const uint8_t* plates, const uint8_t* stocks);

// ---- Reactions, turning and respawn ----
uint32_t IsNearAxisAngle(float degrees);

// ---- Skills ----
uint32_t SkillDispatcher(CChara* fighter, CBattleCamera* camera, CChara** fighters, uint32_t count);
void EndSkill(CChara* fighter);

// ---- Walking, dashing, steps, boost dash and banish move ----
uint32_t UpdateFadeTimer(CChara* fighter, CBattleCamera* camera, float gap);

// ---- Movement and collision ----
uint32_t UpdateStepState(CChara* fighter);

// ---- Battle camera and lock-on ----
void BezierPoint(const CkldVector3* points, int32_t n, CkldVector3* out, float t);

// ---- Battle scatter of ownerless shots ----
void ScatterStageShots(CStage* stage, CChara** fighters, uint8_t count, uint8_t setting, uint8_t baseType);

// ---- Drawing ----
// Translucent-queue callbacks; the user word is the fighter.
void DrawFighterModelCallback(uintptr_t fighter);
void DrawFighterExtras(uintptr_t fighter);
void DrawFighterBeam(CChara* fighter);

// ---- Battle HUD and markers ----
void DrawFighterOverlays(CChara** fighters, uint8_t count);
