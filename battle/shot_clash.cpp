// Two shots meeting: who clashes with whom, the ring that only counts when passed through,
// beams cutting each other back, the power trade and what breaks, and the walking figure's
// body against other shots.
#include "battle/shot_common.h"
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "engine/graphics/resource_tables.h"
#include "fighter/chara.h"

#include <initializer_list>

namespace {
// Settles the meeting of two shots within one frame. Keys made from owner and kind rule pairs out
// first; shots of one owner and the walking figure then take their own paths, and what remains
// must touch as spheres and pass through a ring's disc. Beams are shortened by rewriting their
// step, each side loses power by what the other had before the trade, and a side left below 1
// breaks. The destroy argument chooses between ending broken shots here and only disabling them.
const uint8_t Ring = 32, Figure = 74;
const uint8_t StatMarkersBroken = 2;

bool IsBeam(const CShot* s) {
    return s->param.category == SHOT_CAT_BEAM;
}
bool IsArea(const CShot* s) {
    return s->param.category == SHOT_CAT_AREA;
}
bool IsMarker(const CShot* s) {
    return s->param.category == SHOT_CAT_MARKER;
}

// The other shot passes through the ring's disc this frame; a beam is cut where it crosses.
bool PassesRing(CShot* ring, CShot* other) {
    const CkldVector3 axis = ring->direction.Normalized();
    // The movement is taken relative to the ring, so the ring's own step is subtracted, and the
    // end is drawn back along the ring's axis by the other shot's radius.
    const CkldVector3 end = other->position - axis * other->param.radius + other->step - ring->step;
    CkldVector3 at;
    if (!SegmentCrossesDisc(other->position, end, ring->position, axis, ring->param.radius, &at))
        return false;
    // A beam's step is its whole length, so this ends it at the disc. Because the beam is changed
    // here, the sphere test has to come first.
    if (IsBeam(other)) other->step = at - other->position;
    return true;
}

// What side `loser` loses to `by` (whose power before the trade is given).
void TradePower(CShot* loser, CShot* by, int16_t byPower, const CkldVector3& contact) {
    if (IsBeam(loser) || IsArea(loser) || loser->param.type == Ring) return;
    if (IsMarker(loser) && IsBeam(by)) {
        // A beam wears a marker down once per its own re-hit interval.
        if (loser->param.lifetime > 0.0f) return;
        // The marker's lifetime serves as the wait: while it is above 0, beams take no power from
        // it.
        loser->param.lifetime = by->param.hitInterval;
        if (by->param.hitEffect != SHOT_NO_EFFECT) SpawnOnceEffect(by->param.hitEffect, &contact, nullptr);
    } else if (IsMarker(loser) && IsArea(by) && by->param.power < loser->param.power) {
        // A burst of power 50 leaves a marker of 80 untouched, while one of 80 brings it to 0 and
        // breaks it.
        return;
    }
    // Subtracting in float and clamping keeps a large loss from wrapping round to positive power:
    // -30000 less 10000 becomes -32768.
    loser->param.power = int16_t(TruncToI16(float(loser->param.power) - float(byPower)));
}

void ShowBreak(CShot* s, const CShot* other, const CkldVector3& contact) {
    if (s->param.hitEffect == SHOT_NO_EFFECT) return;
    SpawnOnceEffect(s->param.hitEffect, other->param.type == Ring ? &s->position : &contact, nullptr);
}

// The key bits a shot's type alone gives.
struct TypeKinds {
    uint8_t kind[256] = {};
    constexpr TypeKinds() {
        kind[106] = kind[107] = CLASH_KEY_TWIN;
        for (uint8_t t : {61, 65, 73, 77, 82, 84})
            kind[t] = CLASH_KEY_NEVER;
        kind[Ring] = CLASH_KEY_RING;
        kind[Figure] = CLASH_KEY_FIGURE;
        kind[20] = CLASH_KEY_FLOOR;
    }
};
constexpr TypeKinds KindsOfType;
} // namespace

ShotClashKey GetShotClashKey(const CShot* s) {
    uint8_t kind = KindsOfType.kind[s->param.type];
    // A shot disabled by a zero radius gets the bit here, so its key must be taken again after the
    // radius changes.
    if (s->param.radius <= 0.0f || s->param.reaction == SHOT_INERT) kind |= CLASH_KEY_NEVER;
    if (IsArea(s)) kind |= CLASH_KEY_AREA;
    if (IsMarker(s)) kind |= CLASH_KEY_MARKER;
    return ShotClashKey{s->owner.Get(), kind};
}

uint32_t CShot::ClashShot(CShot* b, uint32_t destroy) {
    if (!b) return 0;
    return ClashShotsWithKeys(this, b, GetShotClashKey(this), GetShotClashKey(b), destroy);
}

uint32_t ClashShotsWithKeys(CShot* a, CShot* b, const ShotClashKey& ka, const ShotClashKey& kb,
                            uint32_t destroy) {
    if (!a || !b || !ShotKeysMayClash(ka, kb)) return 0;
    if (ka.owner == kb.owner) {
        // Two twin beams of one fighter only cut each other back.
        a->HitTestShot(b, nullptr);
        return 0;
    }
    // The exclusive or is set when just one side is a figure; two figures go on to the sphere
    // test. HitShotByFigure reports only a destroyed shot, so a contact that merely cuts a beam
    // returns 0.
    if ((ka.kind ^ kb.kind) & CLASH_KEY_FIGURE) {
        const bool aIsFigure = a->param.type == Figure;
        CShot* figure = aIsFigure ? a : b;
        if (!figure->HitShotByFigure(aIsFigure ? b : a, destroy)) return 0;
        return aIsFigure ? CLASH_CONTACT | CLASH_OTHER_DESTROYED : CLASH_CONTACT | CLASH_THIS_DESTROYED;
    }
    CkldVector3 contact;
    if (!SpheresTouch(a->position, a->param.radius, a->step, b->position, b->param.radius, b->step, &contact))
        return 0;
    if (a->param.type == Ring && !PassesRing(a, b)) return 0;
    if (b->param.type == Ring && !PassesRing(b, a)) return 0;
    if (IsBeam(a) && IsBeam(b)) {
        const bool aWins = a->param.attackLevel == SHOT_LEVEL_BEAM_WINS;
        const bool bWins = b->param.attackLevel == SHOT_LEVEL_BEAM_WINS;
        if (aWins != bWins) {
            CShot* winner = aWins ? a : b;
            CShot* loser = aWins ? b : a;
            // The losing beam ends at the winner's tip: a winner at x 0 with step 100 leaves a
            // loser at x 300 a step of -200.
            loser->step = winner->position + winner->step - loser->position;
        } else {
            a->step = contact - a->position;
            b->step = contact - b->position;
        }
    }
    // Both powers are read before either changes. With 30 against 50 the sides end at -20 and 20;
    // trading with the reduced -20 would instead raise the second to 70.
    const int16_t powerA = a->param.power, powerB = b->param.power;
    TradePower(a, b, powerB, contact);
    TradePower(b, a, powerA, contact);
    const bool aBreaks = a->param.power < 1, bBreaks = b->param.power < 1;
    if (!destroy) {
        // A network client only disables what breaks; the host's messages end it.
        for (CShot* s : {a, b})
            if (s->param.power < 1 && s->param.radius > 0.0f) {
                ShowBreak(s, s == a ? b : a, contact);
                // With the radius at 0 the condition above fails next time, so the break effect is
                // shown once.
                s->param.radius = 0;
            }
        return CLASH_CONTACT;
    }
    uint32_t result = CLASH_CONTACT;
    if (bBreaks) {
        ShowBreak(b, a, contact);
        if (IsMarker(b))
            if (CChara* t = a->target) ++t->stats.counters[StatMarkersBroken];
        result |= CLASH_OTHER_DESTROYED;
    }
    if (aBreaks) {
        ShowBreak(a, b, contact);
        if (IsMarker(a))
            if (CChara* t = a->target) ++t->stats.counters[StatMarkersBroken];
        result |= CLASH_THIS_DESTROYED;
    }
    // Destruction waits until both break effects are spawned, since ShowBreak reads the other shot
    // as well.
    if (bBreaks) {
        b->SpawnSubShot(nullptr, &contact, SUB_SHOT_CLASH);
        b->Destroy();
    }
    if (aBreaks) {
        a->SpawnSubShot(nullptr, &contact, SUB_SHOT_CLASH);
        a->Destroy();
    }
    return result;
}

uint32_t CShot::HitShotByFigure(CShot* other, uint32_t destroy) {
    CSkinMeshRecord* skin = GetSkin(1);
    // The nine trail points are the centres of the model's hit spheres and the skin supplies their
    // radii, so both must exist before the loop.
    if (!other || other->param.type == Ring || !skin || skin->hitSphereCount < 9 || !trail.points) return 0;
    for (uint32_t j = 0; j < 9; ++j) {
        CkldVector3 contact;
        if (!SpheresTouch(trail.points[j], skin->hitSpheres[j].radius, step, other->position,
                          other->param.radius, other->step, &contact))
            continue;
        if (IsBeam(other) && other->param.attackLevel != SHOT_LEVEL_BEAM_WINS)
            other->step = contact - other->position;
        if (destroy && (IsMarker(other) || other->param.vanishOnHit)) {
            other->SpawnSubShot(nullptr, &contact, SUB_SHOT_CLASH);
            other->Destroy();
            return 1;
        }
        // The first sphere touched decides the result; later ones are not tried.
        return 0;
    }
    return 0;
}
