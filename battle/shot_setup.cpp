// The set-up of a new shot: placement and aiming, the copy of its type's row, then the type's
// own set-up from a table of steps (trails, the effects that show it, beam lengths, summoned
// figures) and the strength rules, and last the announcement to the peers.
#include "battle/shot_common.h"
#include "battle/shot_list.h"
#include "engine/graphics/resource_tables.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "fighter/net_senders.h"
#include "platform/sys/sys.h"

#include <cstdlib>
#include <new>

namespace {
// The ten trail styles: points, seconds between samples, width factor per point.
struct TrailStyle {
    // Sizes both trail arrays in SetUpTrail: one angle per sample, and one point per sample plus a
    // spare for some types.
    uint8_t count;
    float interval;
    float taper;
};
// Indexed by the style number a Trail step carries, so entries may not be reordered without
// changing the rows. Trail(3), used by types 7 to 10, gives 3 points at 0.04 with a factor of 0.3.
const TrailStyle TrailStyles[10] = {
    {5, 0.02f, 0.7f}, {8, 0.02f, 0.7f}, {8, 0.015f, 0.7f}, {3, 0.04f, 0.3f}, {6, 0.02f, 1.0f},
    {9, 0.02f, 1.0f}, {5, 0.02f, 0.7f}, {8, 0.02f, 0.7f},  {9, 0.02f, 1.0f}, {12, 0.1f, 1.0f},
};

enum : uint8_t {
    // Must stay 0. A row with fewer than six steps has the rest of its array zero-filled, and
    // those entries have to read as nothing to do.
    STEP_END,
    STEP_TRAIL,       // style `value`
    STEP_LOOP,        // a looping effect in slot `slot`, following the shot unless FIXED
    STEP_PLAIN,       // an effect kept in `slot`, neither looping nor following
    STEP_FOLLOW,      // an effect kept in `slot` that follows the shot without looping
    STEP_ONCE,        // a one-shot effect
    STEP_SCALE,       // the direction times `value` (a beam's full length)
    STEP_AURA,        // the charged aura at full strength
    STEP_FACING_COPY, // the owner's facing kept for the beam's drawing
    STEP_ALPHA_ZERO,  // alpha as a phase counter from 0
    STEP_RULE,        // the type's own rule (below)
};
// Flags of an effect step.
enum : uint8_t {
    FX_FIXED = 1,       // stays where it was spawned
    // Tested before FX_TRAIL_ANGLES in SpawnStepEffect, so it would win if a step carried both.
    FX_ORIENTED = 2,    // spawned facing along the direction (pitch, yaw + 180, 0)
    FX_TRAIL_ANGLES = 4 // spawned with the direction (-pitch, yaw, 0)
};

// One instruction of a row. Which fields count depends on `op`: a trail or scale step reads just
// `value`, an effect step reads the other fields too, and the aura, facing, alpha and rule steps
// need `op` alone. A one-shot effect leaves `slot` and `value` unread.
struct SetupStep {
    uint8_t op;
    uint16_t effect;
    uint8_t slot;
    uint8_t flags;
    float value; // delay of an effect (its start time), a scale, a trail style
};

// The style travels as a float in `value` and RunStep casts it back; whole numbers this small
// survive exactly.
constexpr SetupStep Trail(uint8_t style) {
    return {STEP_TRAIL, 0, 0, 0, float(style)};
}
constexpr SetupStep Loop(uint16_t e, uint8_t slot, uint8_t flags = 0, float delay = 0) {
    return {STEP_LOOP, e, slot, flags, delay};
}
// In the rows with a Scale step this is the effect in slot 0, left where the shot began, while a
// following loop takes slot 1.
constexpr SetupStep Fixed(uint16_t e, uint8_t slot) {
    return {STEP_LOOP, e, slot, FX_FIXED, 0};
}
constexpr SetupStep Plain(uint16_t e, uint8_t slot, float delay = 0) {
    return {STEP_PLAIN, e, slot, 0, delay};
}
constexpr SetupStep Follow(uint16_t e, uint8_t slot) {
    return {STEP_FOLLOW, e, slot, 0, 0};
}
constexpr SetupStep Once(uint16_t e, uint8_t flags = 0) {
    return {STEP_ONCE, e, 0, flags, 0};
}
constexpr SetupStep Scale(float length) {
    return {STEP_SCALE, 0, 0, 0, length};
}
constexpr SetupStep Op(uint8_t op) {
    return {op, 0, 0, 0, 0};
}
constexpr SetupStep Rule() {
    return {STEP_RULE, 0, 0, 0, 0};
}
// These three must be defined above SetupRows, because the rows copy them and objects of one file
// are initialized in the order they are written.
const SetupStep Aura = Op(STEP_AURA);
const SetupStep FacingCopy = Op(STEP_FACING_COPY);
const SetupStep AlphaZero = Op(STEP_ALPHA_ZERO);
const float Later = -0.17f; // the second copy of a pair starts this much later

// Ties a set of shot types to the steps InitShotByType runs for them, in the order written.
struct SetupRow {
    uint8_t types[7];
    // Needed because unused entries of `types` are 0 and type 0 is a real type: without the count,
    // a later row would claim type 0 for itself.
    uint8_t typeCount;
    // The order matters in places. Type 65 spawns its two loops before its rule, since the rule
    // turns the effects already held in slots 0 and 1. A row that needs a seventh step needs a
    // larger array.
    SetupStep steps[6];
};

// Types that share a set-up share a row; types without a row set up nothing.
const SetupRow SetupRows[] = {
    {{0, 2}, 2, {Trail(0)}},
    {{1}, 1, {Trail(1), Aura}},
    {{3}, 1, {Trail(2)}},
    {{4}, 1, {Rule(), Fixed(30, 0), Loop(29, 1), Once(28), FacingCopy}},
    {{5}, 1, {Scale(750), Fixed(66, 0), Loop(65, 1), Once(28)}},
    {{6}, 1, {Loop(70, 0)}},
    {{7, 8, 9, 10}, 4, {Trail(3)}},
    {{11, 13}, 2, {Loop(80, 0)}},
    {{12}, 1, {Loop(81, 0), Aura}},
    {{14}, 1, {Loop(80, 0), Rule()}},
    {{15}, 1, {Rule(), Fixed(84, 0), Loop(82, 1), Once(28), FacingCopy}},
    {{16}, 1, {Scale(500), Fixed(92, 0), Loop(91, 1)}},
    {{17, 18}, 2, {Loop(109, 0)}},
    {{19}, 1, {Loop(111, 0), Once(209), AlphaZero}},
    {{20}, 1, {Follow(112, 0), Once(35)}},
    {{21}, 1, {Loop(115, 0)}},
    {{22, 23, 110, 111}, 4, {Loop(147, 0), Once(148, FX_ORIENTED), Once(149), Once(38)}},
    {{24}, 1, {Loop(147, 0), Once(149), Once(38), AlphaZero}},
    {{25}, 1, {Rule()}},
    {{26}, 1, {Scale(750), Fixed(159, 0), Loop(157, 1), Once(158)}},
    {{27}, 1, {Loop(161, 0)}},
    {{28, 29}, 2, {Loop(171, 0, FX_ORIENTED), Loop(171, 1, FX_ORIENTED, Later)}},
    {{30, 46}, 2, {Loop(174, 0, FX_ORIENTED), Loop(174, 1, FX_ORIENTED, Later), Once(173, FX_ORIENTED)}},
    {{31}, 1, {Loop(178, 0, FX_ORIENTED), Loop(178, 1, FX_ORIENTED, Later), Once(173, FX_ORIENTED)}},
    {{32}, 1, {Loop(184, 0), Once(173)}},
    {{33}, 1, {Loop(171, 0), Loop(171, 1, 0, Later)}},
    {{34}, 1, {Scale(182), Fixed(198, 0), Loop(197, 1), Once(196)}},
    {{35}, 1, {Scale(182), Fixed(205, 0), Loop(205, 1)}},
    {{36}, 1, {Loop(186, 0, FX_ORIENTED), Loop(186, 1, FX_ORIENTED, Later), Once(173, FX_ORIENTED)}},
    {{37, 39, 45}, 3, {Loop(193, 0)}},
    {{38}, 1, {Loop(203, 0), Aura}},
    {{40, 49, 51}, 3, {Trail(4), Once(458, FX_TRAIL_ANGLES)}},
    {{41}, 1, {Rule(), Fixed(198, 0), Loop(197, 1), Once(196), FacingCopy}},
    {{42}, 1, {Scale(750), Fixed(198, 0), Loop(197, 1), Once(196)}},
    {{43}, 1, {Scale(750), Fixed(205, 0), Loop(205, 1)}},
    {{44}, 1, {Loop(203, 0)}},
    {{47}, 1, {Scale(3000), Fixed(198, 0), Loop(197, 1), Once(196)}},
    {{48}, 1, {Scale(3000), Fixed(205, 0), Loop(205, 1)}},
    {{50}, 1, {Trail(5), Once(458, FX_TRAIL_ANGLES), Aura}},
    {{52, 53}, 2, {Loop(215, 0)}},
    {{54}, 1, {Loop(219, 0), Loop(220, 1)}},
    {{55}, 1, {Loop(221, 0), Once(220)}},
    {{56}, 1, {Scale(450), Fixed(227, 0), Loop(226, 1)}},
    {{57}, 1, {Loop(229, 0), Once(230)}},
    {{58, 60}, 2, {Loop(240, 0), Loop(240, 1, 0, Later), Once(239, FX_ORIENTED)}},
    {{59}, 1, {Loop(241, 0), Loop(241, 1, 0, Later), Once(239, FX_ORIENTED), Aura}},
    {{61, 74, 125, 128}, 4, {Rule()}},
    {{63}, 1, {Once(244, FX_ORIENTED)}},
    {{64}, 1, {Loop(246, 0), Loop(247, 1)}},
    {{65}, 1, {Loop(249, 0), Loop(250, 1), Rule()}},
    {{67}, 1, {Loop(252, 0)}},
    {{68}, 1, {Loop(256, 0), Once(255, FX_ORIENTED)}},
    {{69, 70}, 2, {Loop(263, 0)}},
    {{71}, 1, {Loop(266, 0), Loop(267, 1), Once(230)}},
    {{72}, 1, {Scale(700), Fixed(272, 0), Loop(271, 1), Once(273)}},
    {{73}, 1, {Loop(275, 0, 0, -0.5f), Loop(275, 1, 0, -0.58f), Loop(275, 2, 0, -0.66f), Rule()}},
    {{75, 76}, 2, {Loop(284, 0)}},
    {{77}, 1, {Loop(286, 0)}},
    {{78}, 1, {Once(32), Plain(287, 0, -0.3f)}},
    {{79}, 1, {Plain(290, 0)}},
    {{80, 81, 83, 85}, 4, {Once(296), Loop(297, 0)}},
    {{82}, 1, {Loop(298, 0)}},
    {{84}, 1, {Loop(300, 0)}},
    {{86, 88}, 2, {Trail(6), AlphaZero}},
    {{87}, 1, {Trail(7), AlphaZero, Aura}},
    {{89}, 1, {Trail(8), Once(196), Once(327, FX_TRAIL_ANGLES)}},
    {{90}, 1, {Scale(800), Fixed(336, 0), Loop(335, 1), Once(196)}},
    {{91}, 1, {Follow(318, 0), Fixed(337, 1), Loop(337, 2, FX_FIXED, -0.25f)}},
    {{92}, 1, {Loop(338, 0), Once(327, FX_ORIENTED)}},
    {{93}, 1, {Plain(342, 0)}},
    {{94}, 1, {Scale(1200), Fixed(66, 0), Loop(65, 1), Once(28)}},
    {{95}, 1, {Scale(1200), Fixed(159, 0), Loop(157, 1), Once(158)}},
    {{96}, 1, {Scale(1200), Fixed(336, 0), Loop(335, 1), Once(196)}},
    {{97, 98, 99, 101}, 4, {Loop(357, 0), Once(358, FX_ORIENTED)}},
    {{100}, 1, {Plain(369, 0)}},
    {{102, 104}, 2, {Trail(0), Rule()}},
    {{103}, 1, {Trail(1), Rule(), Aura}},
    {{105}, 1, {Rule(), Fixed(30, 0), Loop(29, 1), Once(28), FacingCopy}},
    {{106, 107}, 2, {Scale(6000), Fixed(66, 0), Loop(65, 1), Once(28)}},
    {{108}, 1, {Scale(1600), Fixed(401, 0), Loop(401, 1)}},
    {{109}, 1, {Scale(1600), Fixed(30, 0), Loop(29, 1), Once(28)}},
    {{112, 113}, 2, {Loop(147, 0), AlphaZero, Rule()}},
    {{114, 115, 116}, 3, {Trail(9), AlphaZero, Loop(159, 0), Rule()}},
    {{117, 118}, 2, {Loop(434, 0)}},
    {{119, 120}, 2, {Loop(435, 0), Loop(435, 1, 0, Later)}},
    {{121, 122}, 2, {Loop(436, 0)}},
    {{123}, 1, {Rule()}},
    {{124}, 1, {Loop(442, 0), Rule()}},
    {{126}, 1, {Scale(750), Fixed(451, 0), Loop(450, 1), Once(452)}},
    {{127}, 1, {Loop(453, 0), Loop(453, 1, 0, -0.25f)}},
    {{129}, 1, {Plain(208, 0)}},
    {{130}, 1, {Plain(268, 0)}},
    {{131}, 1, {Plain(11, 0), Rule()}},
    {{132}, 1, {Plain(456, 0), Rule()}},
    {{133}, 1, {Plain(12, 0)}},
    {{134}, 1, {Plain(13, 0)}},
    {{135}, 1, {Plain(156, 0)}},
    {{136}, 1, {Plain(326, 0), Once(196)}},
    {{137}, 1, {Plain(328, 0)}},
    {{138}, 1, {Plain(307, 0)}},
    {{139}, 1, {Plain(415, 0)}},
    {{140}, 1, {Plain(393, 0)}},
    {{141}, 1, {Plain(394, 0)}},
    {{142, 143}, 2, {Plain(305, 0)}},
};

// The row of each type, built once: -1 for a type that sets up nothing.
const int16_t* SetupIndex() {
    // Indexed directly by type, so SHOT_TYPE_COUNT has to exceed the highest type in the rows,
    // 143.
    static int16_t index[SHOT_TYPE_COUNT];
    static bool built = false;
    if (!built) {
        // Row 0 is a valid row, so the zeros a static array starts with can't mean "none". Types
        // 62 and 66, for example, have no row and keep the -1.
        for (int16_t& i : index)
            i = -1;
        // Were a type listed in two rows, the later row would replace the earlier one.
        for (size_t r = 0; r < sizeof SetupRows / sizeof SetupRows[0]; ++r)
            for (uint8_t k = 0; k < SetupRows[r].typeCount; ++k)
                index[SetupRows[r].types[k]] = int16_t(r);
        built = true;
    }
    return index;
}

// The beam lengths the strength chooses (below 1.0, then at 1.0 or more) for the charged beams.
struct ChargeRule {
    uint8_t type;
    float shortLength, longLength;
    float lifetimePerStrength;
};
// Type 4 at strength 0.5 gets length 650, 3 more hits and 1.0 more lifetime; at strength 1.0 it
// gets 1600, 6 more hits and 2.0 more lifetime.
const ChargeRule ChargeRules[] = {{4, 650, 1600, 2}, {41, 650, 1600, 2}, {15, 750, 1500, 1}};

// Type 105's tiers, the highest first: the strength at least `from` gives the rest.
struct BeamTier {
    float from;
    float length;
    uint8_t maxHits;
    float lifetime;
};
// ApplyRule takes the first entry that fits, so the order must stay descending: strength 0.6 fails
// 0.8, meets 0.5 and gets length 2200, 15 hits and lifetime 3.5. The hit counts also steer
// HitStage, where type 105 burns through walls from 18 hits on, and EmitPathEffects, which leaves
// nothing along the path below 12.
const BeamTier Beam105Tiers[] = {{0.8f, 2800, 18, 4.0f}, {0.5f, 2200, 15, 3.5f}, {0.2f, 1600, 12, 3.0f}};

// The summoned figures: the skin slot, and the animation set chosen at the start (-1 none).
struct FigureSetup {
    uint8_t type;
    uint8_t skin;
    int8_t animation;
    uint16_t effect;
};
// An entry takes effect only if its type also has a Rule step in SetupRows, which these four get
// from one shared row.
const FigureSetup Figures[] = {{61, 0, -1, 242}, {74, 1, 3, 277}, {125, 2, 0, 448}, {128, 2, 0, 448}};

// ApplyAura puts it in slot 2, which the rows with an Aura step leave free.
const uint16_t AuraEffect = 314;

// What each step works on. The strength stays as the caller gave it, so several steps of one row
// can test it independently.
struct SetupContext {
    CShot* shot;
    float strength;
};

// Gives the trail zeroed arrays; a count of 0 yields a null pointer and still counts as success.
// The old pointers are overwritten without being freed, so a set-up may come here once at most, as
// the present rows do. When one of two allocations fails, the other array stays with the trail.
bool AllocTrail(ShotTrail* t, uint32_t points, uint32_t angles) {
    t->points = points ? static_cast<CkldVector3*>(calloc(points, sizeof(CkldVector3))) : nullptr;
    t->angles = angles ? static_cast<CkldVector3*>(calloc(angles, sizeof(CkldVector3))) : nullptr;
    return (!points || t->points) && (!angles || t->angles);
}

// Fills the whole trail with the starting position and angles, so that it begins as a single spot
// instead of stretching from the origin. Style 9 on type 114 allocates 13 points and 12 angles
// while `count` stays 12.
void SetUpTrail(CShot* s, uint8_t style) {
    const TrailStyle& st = TrailStyles[style];
    // The triple bursts keep one spare point after their trail.
    const uint32_t points = st.count + (s->param.type >= 114 && s->param.type <= 116 ? 1u : 0u);
    s->trail.count = st.count;
    s->trail.interval = st.interval;
    s->trail.timer = 0;
    s->trail.taper = st.taper;
    if (!AllocTrail(&s->trail, points, st.count)) {
        // A zero count marks the trail as empty, since one or both arrays may be null here.
        s->trail.count = 0;
        return;
    }
    const CkldVector3 angles = TrailAngles(s->direction);
    for (uint32_t i = 0; i < points; ++i)
        s->trail.points[i] = s->position;
    for (uint32_t i = 0; i < st.count; ++i)
        s->trail.angles[i] = angles;
}

// Spawns one effect at the shot's position. The angles come from the direction as it stands at
// that moment, and a null direction is passed when the step has no angle flag.
void SpawnStepEffect(CShot* s, const SetupStep& st) {
    CkldVector3 angles;
    const CkldVector3* direction = nullptr;
    if (st.flags & FX_ORIENTED) {
        angles = FollowAngles(s->direction);
        direction = &angles;
    } else if (st.flags & FX_TRAIL_ANGLES) {
        angles = TrailAngles(s->direction);
        direction = &angles;
    }
    // A one-shot effect is not recorded in the shot, so no later step can reach it through a slot.
    if (st.op == STEP_ONCE) {
        SpawnOnceEffect(st.effect, &s->position, direction);
        return;
    }
    // The slot is given up before the spawn, so a failed spawn does not leave the earlier effect
    // in it.
    s->ReleaseEffect(st.slot);
    CEffectInstance* e = SpawnEffect(&s->position, direction, 0, st.effect);
    if (!e) return;
    s->effects[st.slot] = GetEffectHandle(e);
    if (st.op == STEP_LOOP) e->SetLoop(1);
    if ((st.op == STEP_LOOP && !(st.flags & FX_FIXED)) || st.op == STEP_FOLLOW)
        e->SetFollowPosition(&s->position);
    // Negative values start the effect's clock before zero. The two loops of type 28 run the same
    // effect, the second from -0.17, which keeps them out of step.
    if (st.value != 0) e->SetTime(st.value);
}

// Does nothing below full strength. Otherwise it adds the effect and raises power by 5, or by 3
// for type 87, on the shot's own copy of the parameters.
void ApplyAura(SetupContext& c) {
    CShot* s = c.shot;
    // Written as a negated comparison so that a NaN strength also gets no aura.
    if (!(c.strength >= 1.0f)) return;
    SpawnStepEffect(s, Loop(AuraEffect, 2));
    s->param.power = int16_t(s->param.power + (s->param.type == 87 ? 3 : 5));
    s->param.attackLevel = 4;
}

// Borrows the trail's angle array as storage for a single vector. The rows that use this step have
// no Trail step, so no trail angles are lost.
void CopyOwnerFacing(CShot* s) {
    CChara* owner = s->owner;
    if (!owner) return;
    free(s->trail.angles);
    s->trail.angles = static_cast<CkldVector3*>(calloc(1, sizeof(CkldVector3)));
    if (s->trail.angles) s->trail.angles[0] = *owner->GetFacing();
}

// Turns the direction from a heading into the beam's full reach. The result equals `length` only
// if the direction had unit length before.
void ScaleBeam(CShot* s, float length) {
    s->direction = s->direction * length;
}

// Adds in 32 bits and clamps to what a byte holds: 250 and 6 more give 255, where a plain byte
// would wrap to 0.
uint8_t AddHits(uint8_t hits, int32_t more) {
    const int32_t n = int32_t(hits) + more;
    return uint8_t(n < 0 ? 0 : n > 255 ? 255 : n);
}

// Gives the shot an animated figure to draw, using a free instance of the skin before adding a new
// one.
void SummonFigure(CShot* s, const FigureSetup& f) {
    // Set first so that each early return below leaves the shot with no figure instead of a stale
    // number.
    s->param.drawId = SHOT_NO_INSTANCE;
    if (!s->owner) return;
    int instance = FindFreeSkinInstance(f.skin);
    if (instance < 0) instance = AddSkinInstance(f.skin);
    if (instance < 0) return;
    s->param.drawId = uint16_t(instance);
    // Marks the instance as taken, so that the next search for a free one passes over it.
    SetSkinInstanceInUse(1, instance, f.skin);
    if (CSkinMeshRecord* skin = GetSkin(f.skin)) {
        skin->ResetInstanceTime(instance);
        if (f.animation >= 0) skin->SetInstanceAnimation(instance, f.animation);
    }
}

void SetUpWalker(CShot* s) {
    // The figure's nine hit-sphere centres, and its goal point.
    if (!s->owner || !AllocTrail(&s->trail, 9, 1)) return;
    CChara* target = s->target;
    // Here the angle array holds a place, not angles. Without a target the goal lies 100 times the
    // direction ahead of the shot.
    s->trail.angles[0] = target ? *target->GetPosition() : s->position + s->direction * 100.0f;
}

// The rules of the types whose set-up depends on more than the table.
void ApplyRule(SetupContext& c) {
    CShot* s = c.shot;
    tag_KLDSHOTPARAM& p = s->param;
    const float k = c.strength;
    const uint8_t type = p.type;
    // The three charged beams share one formula and leave at once. Their rows put the Rule step
    // first, so the beam has its length before its effects are spawned.
    for (const ChargeRule& r : ChargeRules) {
        if (r.type != type) continue;
        ScaleBeam(s, k < 1.0f ? r.shortLength : r.longLength);
        p.maxHits = AddHits(p.maxHits, TruncToI16(k * 6.0f));
        p.lifetime += r.lifetimePerStrength * k;
        return;
    }
    for (const FigureSetup& f : Figures) {
        // A figure's effect is spawned even when SummonFigure found no instance or owner.
        if (f.type != type) continue;
        SummonFigure(s, f);
        if (type == 74) SetUpWalker(s);
        if (type >= 125) s->alpha = 0;
        SpawnStepEffect(s, Once(f.effect));
        return;
    }
    switch (type) {
    case 14:
        if (s->target) s->Launch();
        break;
    case 25:
        // Slot 0 is filled here and not by the row, because the strength decides which effect it
        // holds; full strength also adds 3.4 to the lifetime.
        if (k < 1.0f) {
            SpawnStepEffect(s, Loop(150, 0));
        } else {
            SpawnStepEffect(s, Loop(151, 0));
            p.lifetime += 3.4f;
        }
        break;
    case 65:
        if (CChara* owner = s->owner)
            for (uint32_t i = 0; i < 2; ++i)
                if (CEffectInstance* e = s->Effect(i)) e->SetDirection(owner->GetFacing());
        break;
    case 73: {
        // The creator passes the shot's position as its direction.
        CkldVector3 at = s->direction;
        // The stored direction is lowered as well as the local copy, so the change lasts beyond
        // this effect and is part of what is announced to the peers.
        s->direction.y -= 1.5f;
        at.y -= 1.5f;
        SpawnOnceEffect(274, &at, nullptr);
        break;
    }
    case 102:
    case 103:
    case 104:
        // Two points of power for each power level: level 3 adds 6. Without an owner the row's
        // power stands.
        if (CChara* owner = s->owner) p.power = int16_t(p.power + 2 * owner->powerLevel);
        break;
    case 105: {
        const BeamTier* tier = nullptr;
        for (const BeamTier& t : Beam105Tiers)
            if (!tier && k >= t.from) tier = &t;
        // Below 0.2 no tier fits, so the beam gets length 900 and keeps the hits and lifetime of
        // its parameter row.
        ScaleBeam(s, tier ? tier->length : 900.0f);
        if (tier) {
            p.maxHits = tier->maxHits;
            p.lifetime = tier->lifetime;
        }
        break;
    }
    case 112:
    case 113:
        // The path: entry 1 the start, entry 2 the target's body centre; the strength kept.
        if (AllocTrail(&s->trail, 3, 0)) {
            s->trail.points[1] = s->position;
            if (CChara* target = s->target) target->GetBodySphereCentre(&s->trail.points[2]);
        }
        // No Trail step sets up these types, so `taper` is free to carry the strength.
        s->trail.taper = k;
        break;
    case 114:
    case 115:
    case 116:
        // The bonus applies at full strength only; a partly charged burst keeps its row's power
        // and speed.
        if (k >= 1.0f) {
            p.power = int16_t(p.power + 20);
            p.speed += 100.0f;
        }
        break;
    case 123:
        // Two copies of one effect, the second delayed by Later, with the effect chosen by whether
        // the strength reaches 1.0.
        SpawnStepEffect(s, Loop(k >= 1.0f ? 440 : 439, 0));
        SpawnStepEffect(s, Loop(k >= 1.0f ? 440 : 439, 1, 0, Later));
        p.maxHits = AddHits(p.maxHits, TruncToI16(k * 6.0f));
        p.lifetime += k;
        break;
    case 124:
        // Type 124 has no trail, so its timer can hold a start value of its own; EmitPathEffects
        // likewise uses the interval as a clock for this type.
        if (k >= 1.0f) s->trail.timer = 0.5f;
        break;
    case 131:
    case 132: {
        // For these two types the strength is itself the power and the knock. A strength of 37
        // gives 37 for both, while 4 gives a power of 10, the lower limit, and a knock of 4.
        const int32_t power = TruncToI16(k);
        p.power = int16_t(power < 10 ? 10 : power);
        p.knock = k;
        break;
    }
    default:
        break;
    }
}

// Carries out one step. Steps talk to each other solely through the shot, so a later one sees the
// direction, slots and parameters the earlier ones left.
void RunStep(SetupContext& c, const SetupStep& st) {
    CShot* s = c.shot;
    switch (st.op) {
    case STEP_TRAIL:
        SetUpTrail(s, uint8_t(st.value));
        break;
    case STEP_LOOP:
    case STEP_PLAIN:
    case STEP_FOLLOW:
    case STEP_ONCE:
        SpawnStepEffect(s, st);
        break;
    case STEP_SCALE:
        ScaleBeam(s, st.value);
        break;
    case STEP_AURA:
        ApplyAura(c);
        break;
    case STEP_FACING_COPY:
        CopyOwnerFacing(s);
        break;
    case STEP_ALPHA_ZERO:
        s->alpha = 0;
        break;
    case STEP_RULE:
        ApplyRule(c);
        break;
    default:
        break;
    }
}

// The scatter of an aimed shot: three whole-degree steps of -7.5 to 6.5 degrees; the first
// draw turns about z, the last about x.
void Scatter(CkldVector3* direction) {
    // The offsets end in .5, so no draw gives exactly 0 and each axis turns by at least half a
    // degree. Separate statements fix the order of the three draws, which function arguments would
    // not.
    const float z = float(SysRand() % 15) - 7.5f;
    const float y = float(SysRand() % 15) - 7.5f;
    const float x = float(SysRand() % 15) - 7.5f;
    CkldMatrix m;
    m.SetRotationAngles(x, y, z);
    direction->Transform(m);
}
} // namespace

CShot* CShot::InitShotByType(const CkldVector3* at, const CkldVector3* dir, float strength, uint8_t type,
                             CChara* shooter, CChara* aimedAt, uint16_t shotSerial) {
    // The position has to be set before the direction, because aiming measures from it. A null
    // `at` keeps the position the shot already has.
    if (at) position = *at;
    if (dir) {
        direction = *dir;
    } else if (aimedAt) {
        // Scatter applies to aimed shots only; a direction passed by the caller is taken exactly
        // as given, even when there is a target.
        direction = UnitToBody(position, aimedAt);
        Scatter(&direction);
    }
    owner = shooter;
    target = aimedAt;
    serial = shotSerial;
    const tag_KLDSHOTPARAM* row = GetShotParam(type);
    // For an unknown type the caller gets null and nothing is announced, though position,
    // direction, owner, target and serial have already been written.
    if (!row) return nullptr;
    // Copied before any step runs: the steps read the type from this copy and change its power,
    // hits and lifetime without touching the row that other shots start from.
    param = *row;
    SetupContext c{this, strength};
    const int16_t r = SetupIndex()[type];
    if (r >= 0)
        for (const SetupStep& st : SetupRows[r].steps)
            if (st.op != STEP_END) RunStep(c, st);
    // Comes after the steps, so the direction sent already includes the scatter and a beam's
    // length, while the strength is the one passed in.
    SendShotCreate(&position, &direction, strength, type, owner, target, serial);
    return this;
}
