// The lock-on target on the pad: taken, switched to the next opponent still standing (also when
// the target goes down), released by a long hold; while a charged shot is held, each target
// switched away from is kept for the charged shot.
#include "fighter/player_chara.h"
#include "fighter/player_pad.h"

namespace {
bool Standing(const CChara* f) {
    return f && f->state != CHARA_DOWN && f->hp > 0;
}

bool MotionIs(const CChara* f, uint8_t role) {
    return f->motion == f->motionTable[role];
}

// Camera and fighter without a target: the camera turned to the fighter's heading, level.
void Unlock(CChara* f, CBattleCamera* camera) {
    if (camera) {
        camera->angles.y = f->facing.y;
        camera->angles.x = 0;
    }
    f->target = nullptr;
}

void Release(CChara* f, CBattleCamera* camera) {
    if (camera) {
        camera->lookAt = camera->eye + camera->direction.Normalized() * 20.0f;
        camera->angles.x = 0;
    }
    f->target = nullptr;
}

// The opponent after the current target that still stands; past the last one, the first.
void SwitchTarget(CChara* f, CChara** fighters, uint8_t count) {
    if (f->owner) {
        f->target = f->owner;
        return;
    }
    if (count == 0 || !fighters) return;
    if (count <= 1) {
        f->target = fighters[0];
        return;
    }
    bool any = false;
    for (uint8_t i = 0; i < count; ++i)
        any = any || Standing(fighters[i]);
    if (!any) return;
    for (uint8_t i = 0; i < count; ++i) {
        if (i == count - 1) {
            f->target = fighters[0];
            return;
        }
        if (fighters[i] == f->target.Get()) {
            f->target = fighters[i + 1];
            if (Standing(fighters[i + 1])) return;
        }
    }
}

// The target switched away from joins the charged shot's extra targets once.
void MarkForChargedShot(CChara* f, CChara* old) {
    if (!old || old == f->target.Get() || old->state == CHARA_DOWN) return;
    for (CCharaLink& entry : f->extraTargets) {
        if (entry.Get() == old) return;
        if (!entry.Get()) {
            entry = old;
            return;
        }
    }
}
} // namespace

void CPlayerChara::SelectTarget(CPlayerInput* input, CBattleCamera* camera, CChara** fighters, uint8_t count,
                                uint32_t force) {
    if (!input) return;
    if (IsBusy() && state != CHARA_DOWN && state != CHARA_HIT_STUN && state != CHARA_BLOWN_AWAY && !force)
        return;
    const CPad pad{input};
    if (!fighters) count = 0;
    if (!target) {
        if (pad.Pressed(PAD_LOCK)) {
            if (owner)
                target = owner;
            else if (nearTarget)
                target = nearTarget;
            else if (count > 0)
                target = fighters[0];
            else
                Unlock(this, camera);
        } else if (pad.Held(PAD_DESCEND) && pad.Held(PAD_RISE)) {
            Unlock(this, camera);
        }
        return;
    }
    if (pad.Held(PAD_LOCK) && pad.HoldTime(PAD_LOCK) >= 1.0f) {
        if (owner)
            target = owner;
        else
            Release(this, camera);
    }
    CChara* old = target;
    if (!old || !(pad.Pressed(PAD_LOCK) || old->state == CHARA_DOWN || old->hp <= 0)) return;
    SwitchTarget(this, fighters, count);
    if (state == CHARA_FINISHER_HOLD || MotionIs(this, MOTION_SHOT_FIRST)) MarkForChargedShot(this, old);
}
