// Held and charged shots: the second phase that a launch starts, by type, and the holding
// rules that keep a waiting shot in front of its owner.
#include "battle/shot_common.h"
#include "battle/shot_list.h"
#include "engine/graphics/resource_tables.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "fighter/net_senders.h"

namespace {
// A waiting summoned figure begins its attack (the set) when launched.
void StartFigureSet(CShot* s, int set) {
    CSkinMeshRecord* skin = GetSkin(2);
    // Without an owner, a skin record or a model instance there is nothing to animate, and the
    // launch goes on quietly.
    if (!s->owner || !skin || s->param.drawId == SHOT_NO_INSTANCE) return;
    skin->SetInstanceAnimation(s->param.drawId, set);
    skin->SetInstanceTime(s->param.drawId, 0.0);
}

CkldVector3 OwnerBodyCentre(CChara* owner) {
    CkldVector3 c;
    owner->GetBodyCentre(&c);
    return c;
}
} // namespace

uint32_t CShot::Launch() {
    // The second phase is announced for any type, even one for which the switch does nothing.
    SendShotSecondPhase(serial);
    CChara* o = owner;
    switch (param.type) {
    case 10:
        // While the shot waits, its direction is relative to the owner, and ApplyHoldingRules
        // turns it afresh on each call. Here it becomes a world direction once, and the positive
        // radius set below marks the end of waiting.
        if (o) direction = TurnedByFacing(direction, *o->GetFacing());
        param.lifetime = 1.0f;
        param.radius = 3.0f;
        param.speed = 200.0f;
        return 0;
    case 14:
        param.radius = 1.0f;
        param.lifetime = 4.0f;
        if (o) {
            // Having a target also stops ApplyHoldingRules from placing this shot in front of the
            // owner.
            target = o->GetTarget();
            direction = TurnedByFacing(direction, *o->GetFacing());
        }
        return 0;
    case 24: {
        CChara* aim = target;
        CEffectInstance* e = Effect(0);
        if (aim && e) {
            direction = UnitToBody(position, aim);
            const CkldVector3 angles = FollowAngles(direction);
            e->SetDirection(&angles);
            SpawnOnceEffect(149, &position, nullptr);
            SpawnOnceEffect(148, &position, &angles);
        }
        // Alpha counts launches for this type: a launch that raises it from 1 to 2 returns 1, so
        // the caller drops the shot. The limit of 255 keeps the counter from wrapping to 0.
        if (alpha < 255) ++alpha;
        return alpha >= 2 ? 1 : 0;
    }
    case 54: {
        // The replacement is created from a copy of the position before this shot is destroyed. No
        // member may be read after Destroy.
        const CkldVector3 at = position;
        CreateShot(&at, nullptr, 0.0f, 129, o, nullptr, 0xFFFF);
        Destroy();
        return 0;
    }
    case 114:
    case 115:
    case 116:
        // For these types alpha is a phase, and a launch in phase 1 shortens the remaining life to
        // 0.1.
        if (alpha == 1) param.lifetime = 0.1f;
        return 0;
    case 125:
        StartFigureSet(this, 3);
        return 0;
    case 128:
        StartFigureSet(this, 7);
        return 0;
    default:
        return 0;
    }
}

void CShot::ApplyHoldingRules() {
    CChara* o = owner;
    if (!o) return;
    const CkldVector3& facing = *o->GetFacing();
    switch (param.type) {
    case 14:
        if (target) return;
        {
            // Time spent waiting is the type's full lifetime less what remains. From 5 down to 4.5
            // gives 0.5, which puts the shot 3 units from the body centre; from 1 upward it stays
            // at 6.
            float elapsed = GetShotParam(14)->lifetime - param.lifetime;
            if (elapsed > 1.0f) elapsed = 1.0f;
            position = OwnerBodyCentre(o) + TurnedByFacing(direction, facing) * (elapsed * 6.0f);
        }
        return;
    case 10: {
        const CkldVector3 turned = TurnedByFacing(direction, facing);
        position = OwnerBodyCentre(o) + turned * 6.0f;
        // The newest trail angle follows the turned direction, so it agrees with the new position.
        if (trail.angles && trail.count) trail.angles[0] = TrailAngles(turned);
        return;
    }
    case 125: {
        CkldMatrix m;
        // Only the yaw of the facing is used, so the figure's direction stays level when the owner
        // looks up or down.
        m.SetRotationY(facing.y);
        direction = CkldVector3::Make(0.0f, 0.0f, -1.0f).Transformed(m);
        return;
    }
    default:
        return;
    }
}
