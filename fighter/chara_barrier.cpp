// A guarding fighter's guard or barrier meets an attack first: a sphere round the fighter or a
// disc held in front, which blocks, reflects, catches, heals, repels or counters by its kind,
// or breaks when weaker than the attack.
#include "battle/shot_effects.h"
#include "battle/shot_list.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "fighter/chara_geometry.h"

#include <cmath>

namespace {
// Decides what a guard does with an attack that reaches it. ResolveAttack packs the attack into
// one record and passes it to SphereTest or DiscTest by barrierType; these find the contact, weigh
// barrierType against the attack's kind, and either carry out the guard's answer or break it. They
// return 1 where the attack is dealt with, even by a guard that broke, and 0 where it misses or
// goes on past.
const uint8_t kMeleeSource = 255;
const uint16_t kNoEffect = 0xFFFF;
const uint16_t kSplinterEffect = 16, kWallBreakEffect = 17, kCounterEffect = 10;
const uint16_t kMeleeGuardSound = 19, kShotGuardSound = 20, kThornGuardSound = 67;
const float kRecoilKnockback = 25, kBreakKnockback = 15;
const float kCounterDamage = 60;

// One attack as the barrier sees it.
struct Attack {
    const CkldVector3* centre;
    const CkldVector3* step;
    float radius;
    uint8_t kind;
    uint16_t effect;
    CChara* attacker;
    uint8_t source;
    uint16_t damage;
    CkldVector3* contactOut;
    bool Melee() const { return source == kMeleeSource; }
};

void ShowEffect(CChara* t, const CkldVector3& at, uint16_t effect, const CkldVector3* direction) {
    t->SpawnEffect(&at, direction, 1, effect, 0, 0.0f, ATTACH_NONE, ATTACH_NONE, EFFECT_SLOT_NONE, 1);
}

// x recoils from the blow along d.
void Recoil(CChara* x, const CkldVector3& d, CChara* from) {
    x->ApplyHitReaction(0, kRecoilKnockback, &d, 7, from, 0, 1);
}

CkldVector3 Away(const CChara* x, const CChara* from) {
    return (x->position - from->position).Normalized();
}

// Local +z is the back; DiscTest builds the front from -z.
CkldVector3 BackOf(const CChara* x) {
    return TurnedByYaw(CkldVector3::Make(0, 0, 1), x->facing.y);
}

// The guard broken: its effect at the contact, the guard effect ended, the guard knocked back.
void Break(CChara* t, const CkldVector3& at, uint16_t effect, const CkldVector3& direction,
           CChara* attacker) {
    ShowEffect(t, at, effect, nullptr);
    t->ReleaseEffectSlot(0);
    t->ApplyHitReaction(0, kBreakKnockback, &direction, 6, attacker, 0, 1);
}

uint32_t Finish(const Attack& k, const CkldVector3& contact) {
    if (k.contactOut) *k.contactOut = contact;
    return 1;
}

// Nobody already bound can catch or be caught, and an attack without an attacker catches no one.
bool Unowned(const CChara* t, const CChara* a) {
    return a && !t->owner.Get() && !a->owner.Get();
}

// The defender catches the attacker.
void Catch(CChara* t, CChara* a) {
    // Only the defender's side is written here; the mutual hold in DiscTest also sets the
    // attacker's owner and target.
    t->owner = a;
    t->shots[0] = nullptr;
    t->target = a;
}

uint32_t SphereHolds(CChara* t, const Attack& k, const CkldVector3& contact) {
    CChara* a = k.attacker;
    const uint8_t kind = t->barrierType;
    if (!k.Melee()) {
        // Once either fighter is bound, kinds 8 and 9 merely block the shot.
        if ((kind == 8 || kind == 9) && Unowned(t, a)) {
            Catch(t, a);
        } else if ((kind == 2 || kind == 4) && IsShotReflectable(k.source)) {
            // The reflected shot starts at the contact and heads for the attacker's body, or back
            // toward the incoming shot's centre when there is no attacker.
            CkldVector3 s = *k.centre;
            if (a) a->GetBodySphereCentre(&s);
            const CkldVector3 d = (s - t->position).Normalized();
            CreateShot(&contact, &d, 0, k.source, t, a, 0xFFFF);
            uint32_t* c = t->stats.counters;
            c[STAT_REFLECTIONS] += 1;
            if (c[STAT_BEST_REFLECTIONS] < c[STAT_REFLECTIONS])
                c[STAT_BEST_REFLECTIONS] = c[STAT_REFLECTIONS];
        }
        if (k.effect != kNoEffect) {
            t->PlaySound(kShotGuardSound, &contact, 0, 0);
            ShowEffect(t, contact, k.effect, nullptr);
        }
        return Finish(k, contact);
    }
    if ((kind == 8 || kind == 9) && Unowned(t, a)) {
        Catch(t, a);
        // Kind 9 catches without pushing the attacker away.
        if (kind == 8) Recoil(a, Away(a, t), t);
        return Finish(k, contact);
    }
    if (kind == 4 && a) {
        // The counter: the defender steps back and the attacker takes the blow.
        const CkldVector3 d = (t->position - *k.centre).Normalized();
        t->ApplyHitReaction(0, kBreakKnockback, &d, 6, a, 0, 1);
        t->StartStep(180);
        t->StopVoice();
        const CkldVector3 toAttacker = -d;
        a->ApplyHitReaction(uint16_t(kCounterDamage), kRecoilKnockback, &toAttacker, 7, t, 0, 1);
        ShowEffect(t, contact, kCounterEffect, nullptr);
        return Finish(k, contact);
    }
    // Only an early guard repels: with guardRepelTime 0.2, a blow at stateTimer 0.15 throws the
    // attacker back and one at 0.3 is just blocked.
    if (a && kind != 10 && t->stateTimer <= t->guardRepelTime) Recoil(a, Away(a, t), t);
    t->PlaySound(kMeleeGuardSound, &contact, 0, 0);
    ShowEffect(t, contact, k.effect, &t->facing);
    return Finish(k, contact);
}

uint32_t SphereTest(CChara* t, const Attack& k) {
    CChara* a = k.attacker;
    const CkldVector3 g = t->position + TurnedByYaw(t->barrierOffset, t->facing.y);
    CkldVector3 c = *k.centre, gc = g, contact;
    // Both spheres are swept, the attack by its step and the barrier by the fighter's
    // displacement, so fast movers are not missed between frames. The copies keep g unchanged for
    // the angle test.
    if (!IntersectMovingSpheres(&c, k.radius + 0.5f, k.step, &gc, t->barrierRadius, &t->displacement,
                                &contact, 0))
        return 0;
    // A blow is judged by where the attacker stands, not by where the weapon touched, so a swing
    // that wraps round the guard still counts as frontal.
    const CkldVector3 q = k.Melee() && a ? a->position : contact;
    const CkldVector3 v = g - q, back = BackOf(t);
    // v runs from the attack to the barrier, so an attack from straight ahead lines up with the
    // back and measures 0. An arc of 60 covers 60 degrees to either side; 180 or more covers all
    // round.
    if (v.AngleTo(&back) > t->barrierArc && t->barrierArc < 180) return 0;
    if (t->barrierType == 10) {
        // Type 10 wears down by damage and ignores the attack's kind: 50 points against damage 40
        // leave 10 and hold, while 40 against 40 leave 0 and break.
        t->guardPoints = int16_t(t->guardPoints - k.damage);
        if (t->guardPoints > 0) return SphereHolds(t, k, contact);
        ShowEffect(t, contact, kWallBreakEffect, nullptr);
        t->ReleaseEffectSlot(0);
        // Marks this fighter as finished with in the attacker's hit record.
        if (k.Melee() && a) a->hitMask |= t->fighterBit;
        return Finish(k, contact);
    }
    // The type doubles as strength: type 2 holds kinds 0 to 2 and breaks on 3.
    if (t->barrierType >= k.kind) return SphereHolds(t, k, contact);
    const CkldVector3 away = (t->position - *k.centre).Normalized();
    Break(t, contact, t->barrierType == 3 ? kWallBreakEffect : kSplinterEffect, away, a);
    if (k.contactOut) *k.contactOut = contact;
    if (k.Melee()) {
        if (a) a->hitMask |= t->fighterBit;
        return 1;
    }
    // A kind 2 shot that breaks a type 1 sphere is still used up; kind 3 is not.
    return t->barrierType == 1 && k.kind >= 3 ? 0 : 1; // a strong shot flies on through
}

// A finisher that meets a guard held at its height is turned.
bool MeetsGuardHeight(const CChara* a, float swing) {
    // A swingValue of 10 or -10 fits none of these, so a half-raised guard turns no finisher.
    return (a->meleeSlot == 10 && swing == 0) || (a->meleeSlot == 12 && swing <= -20) ||
           (a->meleeSlot == 11 && swing >= 20);
}

// The guard's answer to a blow it stopped: the attacker knocked back early on, the counter.
void Repel(CChara* t, CChara* a) {
    // The push follows the attacker's own back, not the line between the two fighters.
    Recoil(a, BackOf(a), t);
    if (t->inputFlag) t->StartGuardCounter(a);
}

uint32_t DiscTest(CChara* t, const Attack& k) {
    CChara* a = k.attacker;
    CkldMatrix m;
    m.SetRotationXYAngles(t->swingValue, t->facing.y);
    // The offset is turned without its height, which is then set outright, so tilting the disc
    // never raises or lowers its centre.
    const CkldVector3 o = CkldVector3::Make(t->barrierOffset.x, 0, t->barrierOffset.z).Transformed(m);
    CkldVector3 g = t->position + o;
    g.y = t->position.y + t->barrierOffset.y;
    const CkldVector3 f = CkldVector3::Make(0, 0, -1).Transformed(m), back = -f;
    // The path is lengthened by the attack's radius and a margin so that its leading surface
    // counts: radius 1 reaches 1.5 further.
    const CkldVector3 q = *k.centre + *k.step + back * (k.radius + 0.5f);
    CkldVector3 p = *k.centre, contact;
    // A blow is traced from the attacker's body, so a weapon already past the disc still crosses
    // it.
    if (k.Melee() && a) a->GetBodyCentre(&p);
    if (!IntersectSegmentPlane(&p, &q, &g, &f, &contact)) return 0;
    // The plane has no edge, so the contact must also lie within the disc's radius.
    if ((g - contact).Length() > t->barrierRadius) return 0;
    if (t->guardEffectId == 236 || t->guardEffectId == 237) t->PlaySound(kThornGuardSound, &contact, 0, 0);
    const float gain = t->damageFactor * float(k.damage) * 0.1f;
    if (t->barrierType >= k.kind) {
        // Healing comes before the split between shots and blows, so both heal: damage 50 gives
        // back 30, capped at maxHp.
        if (t->barrierType == 5) {
            const float heal = 0.6f * float(k.damage), top = float(t->maxHp);
            t->hp = std::fmin(t->hp + heal, top);
            t->shownHp = std::fmin(t->shownHp + heal, top);
        }
        if (!k.Melee()) {
            contact += f * k.radius; // out in front of the disc
            t->AddBurstGauge(gain);
            if (k.effect != kNoEffect) {
                t->PlaySound(kShotGuardSound, &contact, 0, 0);
                ShowEffect(t, contact, k.effect, nullptr);
            }
            return Finish(k, contact);
        }
        // Both fighters end up owning and targeting each other. This return and the next leave the
        // caller's contact unwritten.
        if (t->barrierType == 6 && Unowned(t, a)) {
            // A mutual hold.
            a->ReleaseBind();
            EndSkill(a);
            t->owner = a;
            t->target = a;
            a->state = CHARA_HELD;
            a->owner = t;
            a->target = t;
            return 1;
        }
        if (t->barrierType == 7 && Unowned(t, a)) {
            Catch(t, a);
            Recoil(a, BackOf(a), t);
            return 1;
        }
        if (a && t->stateTimer <= t->guardRepelTime) Repel(t, a);
        t->PlaySound(kMeleeGuardSound, &contact, 0, 0);
        t->AddBurstGauge(gain);
        ShowEffect(t, contact, k.effect, &t->facing);
        return Finish(k, contact);
    }
    // A guard too weak by type still stops a finisher it meets at the right height, whatever the
    // stateTimer, but gains no burst gauge.
    if (k.Melee() && a && MeetsGuardHeight(a, t->swingValue)) {
        Repel(t, a);
        t->PlaySound(kMeleeGuardSound, &contact, 0, 0);
        ShowEffect(t, contact, k.effect, &t->facing);
        return Finish(k, contact);
    }
    if (k.Melee() && a && a->state == CHARA_SKILL) {
        // A skill breaks through onto the hurt spheres.
        Break(t, contact, kSplinterEffect, back, a);
        return 0;
    }
    Break(t, contact, kSplinterEffect, back, a);
    // A strong shot that breaks a type 0 guard is used up only if it is reflectable; otherwise it
    // goes on, with the contact reported either way.
    if ((!k.Melee() || !a) && t->barrierType == 0 && k.kind >= 3) {
        if (k.contactOut) *k.contactOut = contact;
        return IsShotReflectable(k.source);
    }
    return Finish(k, contact);
}
} // namespace

uint32_t CChara::ResolveAttack(const CkldVector3* centre, const CkldVector3* step, float radius,
                               uint8_t attackKind, uint16_t effect, CChara* attacker, uint8_t source,
                               uint16_t damage, CkldVector3* contact) {
    if (!IsGuarding() || !centre || !step) return 0;
    const Attack k = {centre, step, radius, attackKind, effect, attacker, source, damage, contact};
    // Types 6 and 7 act on fighters only, so a shot passes them without touching or breaking the
    // guard.
    if (!k.Melee() && (barrierType == 6 || barrierType == 7)) return 0;
    switch (barrierType) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 8:
    case 9:
    case 10:
        return SphereTest(this, k);
    case 0:
    case 5:
    case 6:
    case 7:
        return DiscTest(this, k);
    default:
        return 0;
    }
}
