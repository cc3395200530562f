// A fighter that has lost control after a hit: hit stun and blown away (states 12 and 13) by
// its reaction's group, and down (state 17) once its HP is gone.
#include "battle/effect_instance.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"

namespace {
const uint16_t kFormEndEffect = 163;
const uint8_t kBaseForm = 2;
const uint16_t kBindFlowerEffect = 86, kBindLoopEffect = 87, kBindSparkEffect = 116;
const float kBindSparkPeriod = 0.5f;
const float kBindNearEnd = 0.3f;
const uint8_t kBindFirstSphere = 3, kBindSpheres = 4;
const uint8_t kBindFirstSlot = 5;
const uint8_t kSphereCode = 21; // attachment code of hit sphere 0
const float kSlide = 10;        // blow speed lost per second while sliding
const float kBlowAwayCap = 150;
const float kTumbleRecoverSpeed = 8;
const uint8_t kRecoveryVoice = 9, kFallVoice = 10;

// Set on every update, so whoever leaves these states early has to clear the two entries again, as
// BlownAway does.
void ShowHurtFace(CChara* f) {
    f->expression[0] = f->expression[2] = 1;
}

bool PlaysRole(const CChara* f, uint8_t role) {
    return f->motion == f->motionTable[role];
}

void Cue(CChara* f, uint8_t role) {
    f->SetMotion(f->motionTable[role], 0, 0);
}

// The speed decays while above 0 and rests at 0 once it is not.
void Slow(CChara* f, float dt) {
    if (f->blowSpeed > 0)
        f->blowSpeed -= kSlide * dt;
    else
        f->blowSpeed = 0;
}

// Moves at the speed held before this frame's loss, and replaces the displacement instead of
// adding to it.
void Slide(CChara* f, float dt) {
    f->displacement = f->velocity * (f->blowSpeed * dt);
    Slow(f, dt);
}

// Called on each frame spent down, so anything gained meanwhile is lost again.
void EmptyGauges(CChara* f) {
    f->hp = f->mp = f->burstGauge = f->escapeGauge = 0;
    for (float& g : f->skillGauges)
        g = 0;
}

// A knock from the air, and a fighter down: it falls along a curve.
uint32_t Fall(CChara* f, float dt) {
    // Once a recovery motion plays, the falling stops and only the end of that motion counts. A
    // fighter that is down skips this, so Fall does not give it control back.
    if (f->state != CHARA_DOWN &&
        (PlaysRole(f, MOTION_AIR_RECOVERY_A) || PlaysRole(f, MOTION_AIR_RECOVERY_B))) {
        if (!f->IsMotionFinished()) return 0;
        f->stateTimer = 0;
        f->invincibleTime = 0.7f;
        return 1;
    }
    // Velocity is only a direction and blowSpeed holds the speed. Lowering y and normalising again
    // bends the path downward without changing the speed.
    f->velocity.y -= dt;
    f->velocity = f->velocity.Normalized();
    // Nearly straight up, the speed drops by 1 per second; in any other direction it grows by 9.8
    // per second.
    if (f->velocity.y > 0.95f)
        f->blowSpeed -= dt;
    else
        f->blowSpeed += 9.8f * dt;
    f->displacement = f->velocity * (f->blowSpeed * dt);
    f->stateTimer -= dt;
    // The recovery motion set here is what the test at the top finds on the next update.
    if (f->stateTimer <= 0 && f->state != CHARA_DOWN) {
        Cue(f, f->reactionType == 11 ? MOTION_AIR_RECOVERY_B : MOTION_AIR_RECOVERY_A);
        f->PlayVoice(kFallVoice);
    }
    if (f->state == CHARA_DOWN) EmptyGauges(f);
    return 0;
}

// Works in two stages: one of the motions 25 to 27 carries the tumble, then 28 or 29 gets the
// fighter up. Control returns when the second has finished.
uint32_t Tumble(CChara* f, float dt) {
    Slide(f, dt);
    f->stateTimer += dt;
    const bool from25 = PlaysRole(f, 25), from26 = PlaysRole(f, 26), from27 = PlaysRole(f, 27);
    if (from25 || from26 || from27) {
        if (!f->IsMotionFinished()) return 0;
        if (from26) {
            f->PlayVoice(kRecoveryVoice);
            Cue(f, 29);
        } else if (from27) {
            // Motion 27 waits on its last frame until the slide is slow enough. From a speed of
            // 20, at 10 lost per second, that takes 1.2 seconds.
            if (f->blowSpeed <= kTumbleRecoverSpeed) {
                f->PlayVoice(kRecoveryVoice);
                Cue(f, 28);
            }
        } else {
            f->PlayVoice(kRecoveryVoice);
            Cue(f, 28);
        }
        return 0;
    }
    if (!f->IsMotionFinished()) return 0;
    f->invincibleTime = 0.25f;
    return 1;
}

// StartBoostDash refuses types 4 and 5, so their request is ignored here and they recover in the
// ordinary way.
bool WantsBoostDash(const CChara* f) {
    return f->request == REQUEST_BOOST_DASH && f->charaType != 4 && f->charaType != 5;
}

uint32_t BlownAway(CChara* f, CBattleCamera* camera, float dt) {
    f->UpdateBlownAway();
    f->stateTimer += dt;
    // Above the cap the fighter just flies on: from 180 it takes 3 seconds to reach 150. Asking
    // for a boost dash cuts the speed to the cap, so the recovery can begin on the next update.
    if (f->blowSpeed > kBlowAwayCap) {
        f->blowSpeed -= kSlide * dt;
        if (WantsBoostDash(f)) f->blowSpeed = kBlowAwayCap;
        return 0;
    }
    Slow(f, dt);
    if (!PlaysRole(f, 32) && !PlaysRole(f, 33)) {
        // Motion 31 leads to 33, any other to 32. Either must finish before the fighter can act.
        f->SetMotion(f->motionTable[PlaysRole(f, 31) ? 33 : 32], 0, 1);
        return 0;
    }
    if (!f->IsMotionFinished()) return 0;
    if (WantsBoostDash(f)) {
        // Undoes the hurt face set at the start of this update, as the dash takes over from here.
        f->expression[0] = f->expression[2] = 0;
        f->StartBoostDash(camera, f->stepAngle);
        return 0;
    }
    f->stateTimer = 0;
    f->invincibleTime = 0.3f;
    return 1;
}

// The bound fighter's effects on the hit spheres of its limbs (those it has).
void SpawnOnLimbs(CChara* f, uint16_t effect, bool slotted, const CkldVector3* directions, uint32_t loop) {
    for (uint8_t k = 0; k < kBindSpheres; ++k) {
        const uint8_t sphere = uint8_t(kBindFirstSphere + k);
        const CkldVector3* at = f->GetHitSphereCentre(sphere);
        if (!at) continue;
        const uint8_t code = uint8_t(kSphereCode + sphere);
        const uint8_t slot = slotted ? uint8_t(kBindFirstSlot + k) : uint8_t(EFFECT_SLOT_NONE);
        f->SpawnEffect(at, &directions[k], slotted ? 0 : 1, effect, uint8_t(loop), 0.0f, code, ATTACH_NONE,
                       slot, 1);
    }
}

void BindEffects(CChara* f, float dt) {
    if (f->reactionType == 13) {
        // The first slot speaks for all four: empty means the opening effect is still to come,
        // finished means the looping one should replace it.
        CEffectInstance* first = f->GetEffectSlot(kBindFirstSlot);
        if (!first) {
            CkldVector3 turned[kBindSpheres];
            for (uint8_t k = 0; k < kBindSpheres; ++k) {
                turned[k] = f->facing;
                turned[k].y += 90;
                if (k >= 2) turned[k].x += 90;
            }
            SpawnOnLimbs(f, kBindFlowerEffect, true, turned, 0);
        } else if (first->IsFinished()) {
            // The directions are copied out before spawning, because the new effects go into the
            // very slots they are read from.
            CkldVector3 kept[kBindSpheres];
            for (uint8_t k = 0; k < kBindSpheres; ++k) {
                CEffectInstance* old = f->GetEffectSlot(uint8_t(kBindFirstSlot + k));
                kept[k] = old ? *old->GetDirection() : f->facing;
            }
            SpawnOnLimbs(f, kBindLoopEffect, true, kept, 1);
        }
    } else if (f->reactionType == 14) {
        // These sparks take no slot, so a timer repeats them every half second.
        f->effectTimer += dt;
        if (f->effectTimer >= kBindSparkPeriod) {
            f->effectTimer = 0;
            CkldVector3 turned[kBindSpheres];
            for (uint8_t k = 0; k < kBindSpheres; ++k) {
                turned[k] = f->facing;
                if (k < 2) turned[k].z += 90;
            }
            SpawnOnLimbs(f, kBindSparkEffect, false, turned, 0);
        }
    }
}

uint32_t Bound(CChara* f, float dt) {
    // Effects wait until the binding motion is almost over, while the bind's own timer runs from
    // the start.
    if (f->IsMotionNearEnd(kBindNearEnd)) BindEffects(f, dt);
    f->stateTimer -= dt;
    if (f->stateTimer > 0) return 0;
    f->ReleaseBind();
    f->invincibleTime = 0.7f;
    return 1;
}
} // namespace

// Runs one frame and returns nonzero when the fighter may act again. The reaction type picks the
// group, except that a fighter who is down falls whatever its type.
uint32_t UpdateDownState(CChara* f, CBattleCamera* camera) {
    const float dt = GetFrameSeconds();
    ShowHurtFace(f);
    if (f->state == CHARA_DOWN && !f->forcedDown) {
        // Motions 34 to 37 all count as lying down, so a fall already chosen by the knock-out is
        // not restarted.
        if (!PlaysRole(f, 34) && !PlaysRole(f, 35) && !PlaysRole(f, 36) && !PlaysRole(f, 37)) Cue(f, 34);
        if (f->formTimer > 0) {
            // A timed transformation ends as the fighter goes down.
            f->SpawnEffect(&f->position, &f->facing, 1, kFormEndEffect, 0, 0.0f, ATTACH_NONE, ATTACH_NONE,
                           EFFECT_SLOT_NONE, 1);
            f->ChangeForm(GetFormRecord(kBaseForm), 1, 0);
            f->formTimer = 0;
        }
    }
    const uint8_t type = f->reactionType;
    // Tested first, since types 10 and 11 would otherwise land in the last group and be treated as
    // bound.
    if (type == 10 || type == 11 || f->state == CHARA_DOWN) return Fall(f, dt);
    if (type <= 4) {
        Slide(f, dt);
        // The light reactions end with their motion and grant no invincible time.
        return f->IsMotionFinished();
    }
    if (type <= 7) return Tumble(f, dt);
    if (type <= 9) return BlownAway(f, camera, dt);
    if (type <= 16) return Bound(f, dt);
    return 1; // a reaction of no group holds nothing
}
