#include "tools/sample_content/figure_motions.h"

#include <cmath>

namespace {
struct Pose {
    FigurePose p;

    Pose& Turn(VisualBone b, float x, float y = 0, float z = 0) {
        p.turn[b][0] = x, p.turn[b][1] = y, p.turn[b][2] = z;
        return *this;
    }
    Pose& Lift(float x, float y, float z) {
        p.lift[0] = x, p.lift[1] = y, p.lift[2] = z;
        return *this;
    }
    // An arm raised forward by `raise`, swept out to its side by `sweep` (about the vertical),
    // tilted out by `tilt`; its elbow bent by `elbow`, its hand turned about the arm by `twist`.
    Pose& ArmL(float raise, float sweep, float tilt, float elbow, float twist = 0) {
        Turn(VB_UPPER_ARM_L, raise, -sweep, tilt);
        Turn(VB_FOREARM_L, elbow);
        return Turn(VB_HAND_L, 0, -twist, 0);
    }
    Pose& ArmR(float raise, float sweep, float tilt, float elbow, float twist = 0) {
        Turn(VB_UPPER_ARM_R, raise, sweep, -tilt);
        Turn(VB_FOREARM_R, elbow);
        return Turn(VB_HAND_R, 0, twist, 0);
    }
    // A leg swung forward at the hip by `swing` and out by `out`, its knee bent by `knee`, the
    // foot kept level with the ground unless `toe` tips it.
    Pose& LegL(float swing, float out, float knee, float toe = 0) {
        Turn(VB_THIGH_L, swing, 0, out);
        Turn(VB_SHIN_L, -knee);
        return Turn(VB_FOOT_L, knee - swing + toe);
    }
    Pose& LegR(float swing, float out, float knee, float toe = 0) {
        Turn(VB_THIGH_R, swing, 0, -out);
        Turn(VB_SHIN_R, -knee);
        return Turn(VB_FOOT_R, knee - swing + toe);
    }
    Pose& Body(float pelvisX, float pelvisY, float spineX, float spineY = 0, float neckX = 0,
               float neckY = 0) {
        Turn(VB_PELVIS, pelvisX, pelvisY, p.turn[VB_PELVIS][2]);
        Turn(VB_SPINE, spineX, spineY, p.turn[VB_SPINE][2]);
        return Turn(VB_NECK, neckX, neckY, p.turn[VB_NECK][2]);
    }
};

// The ready stance: knees soft, the weapon hand up before the chest, the other hand forward.
Pose Stance() {
    Pose s;
    s.Body(0, 0, -4).Lift(0, -0.12f, 0);
    s.ArmR(25, 10, 8, 60).ArmL(20, 15, 10, 45);
    s.LegL(14, 4, 24).LegR(2, 5, 16);
    return s;
}

// Standing at the turn of a breath: the chest a little up, the arms a little out.
Pose Breath(float k) {
    Pose s = Stance();
    s.Body(0, 0, -4 + 3 * k, 0, -2 * k).Lift(0, -0.12f + 0.05f * k, 0);
    s.ArmR(25 + 4 * k, 10, 8 + 3 * k, 60).ArmL(20 - 3 * k, 15, 10 + 4 * k, 45 + 5 * k);
    return s;
}

// A walking stride: the left leg forward (side 1) or the right (-1), the arms swinging
// against the legs, the body leaning into the walk.
Pose Stride(float side) {
    Pose s = Stance();
    s.Body(-6, 0, -6, 4 * side).Lift(0, -0.18f, 0);
    s.LegL(side > 0 ? 34 : -18, 3, side > 0 ? 12 : 40).LegR(side > 0 ? -18 : 34, 3, side > 0 ? 40 : 12);
    s.ArmR(25 - 10 * side, 10, 8, 60).ArmL(20 + 15 * side, 15, 10, 45);
    return s;
}

// The run and the dashes: the body leant into the flight, legs trailing, arms back.
Pose Lean(float amount) {
    Pose s;
    s.Body(-amount, 0, -10, 0, amount * 0.6f).Lift(0, 0.1f, 0);
    s.ArmR(-25, 15, 18, 40).ArmL(-30, 15, 18, 35);
    s.LegL(10, 4, 30).LegR(-25, 4, 55);
    return s;
}

// Tucked: knees to the chest, arms round them; for steps, rolls and getting up.
Pose Tuck(float lower) {
    Pose s;
    s.Body(0, 0, -30, 0, 10).Lift(0, -lower, 0);
    s.ArmR(55, 0, 10, 95).ArmL(55, 0, 10, 95);
    s.LegL(85, 6, 125).LegR(75, 6, 115);
    return s;
}

// Guarding: crouched behind both arms raised before the face.
Pose Guard() {
    Pose s;
    s.Body(0, 0, -14, 0, -6).Lift(0, -0.35f, 0.1f);
    s.ArmL(75, -30, 0, 85).ArmR(60, -15, 0, 95, -60);
    s.LegL(28, 6, 50).LegR(6, 6, 36);
    return s;
}

// Gathering power: arms spread and down, chest out, head up, feet apart.
Pose Charge(float k) {
    Pose s;
    s.Body(0, 0, 8 * k, 0, 10 * k).Lift(0, -0.3f * k, 0);
    s.ArmR(10, 0, 35 + 20 * k, 25).ArmL(10, 0, 35 + 20 * k, 25);
    s.LegL(8, 14, 22).LegR(8, 14, 22);
    return s;
}

// Struck: thrown back from the front (side 0) or turned by a blow from one side (+1 left,
// -1 right).
Pose Flinch(float side) {
    Pose s;
    s.Body(14, -20 * side, 18, -15 * side, 22).Lift(0, -0.1f, 0.4f);
    s.ArmR(-15, 30, 30, 30).ArmL(-15, 30, 30, 30);
    s.LegL(25, 8, 30).LegR(-10, 8, 20);
    return s;
}

// Blown away: arched back, limbs flung.
Pose Blown() {
    Pose s;
    s.Body(40, 0, 22, 0, 28).Lift(0, 0.2f, 0.3f);
    s.ArmR(-70, 40, 55, 20).ArmL(-70, 40, 55, 20);
    s.LegL(45, 10, 30).LegR(25, 10, 60);
    return s;
}

// Lying on the back, arms out: the pelvis turned flat and lowered to the ground.
Pose Lying() {
    Pose s;
    s.Body(90, 0, 6, 0, -10).Lift(0, -3.2f, 0);
    s.ArmR(0, 0, 70, 20).ArmL(0, 0, 65, 30);
    s.LegL(10, 10, 25).LegR(0, 8, 5);
    return s;
}

// The weapon arm straight before the chest (a shot, or a swing's middle), the body behind it.
Pose Aim(float raise) {
    Pose s = Stance();
    s.Body(0, 10, -8, 10).ArmR(raise, -5, 0, 5).ArmL(45, 25, 0, 70);
    s.LegL(18, 6, 30).LegR(-6, 6, 20);
    return s;
}

// A swing: the weapon arm at `raise`, swept to its side by `sweep`, the chest turned with it,
// the blade turned flat by `twist`.
Pose Swing(float raise, float sweep, float twist, float lean = -10) {
    Pose s;
    s.Body(lean * 0.4f, sweep * 0.3f, lean, sweep * 0.4f).Lift(0, -0.25f, -0.1f);
    s.ArmR(raise, sweep, 5, 15, twist).ArmL(30, 30, 25, 60);
    s.LegL(30, 6, 40).LegR(-12, 6, 25);
    return s;
}

// Both hands high: the weapon raised over the head.
Pose Raised(float k) {
    Pose s = Stance();
    s.Body(4 * k, 0, 6 * k, 0, 14 * k).ArmR(170 * k + 25 * (1 - k), -10, 10, 20).ArmL(40, 30, 20, 80);
    return s;
}

// Kneeling, the head down: the losing pose.
Pose Kneel() {
    Pose s;
    s.Body(0, 0, -28, 0, -35).Lift(0, -1.55f, 0);
    s.ArmR(10, 0, 10, 20).ArmL(10, 0, 10, 20);
    s.LegL(90, 4, 95).LegR(-5, 4, 100, 25);
    return s;
}

// The winning pose: the weapon up, the other fist on the hip.
Pose Victory() {
    Pose s = Stance();
    s.Body(0, 0, 4, 0, 12).ArmR(165, -20, 15, 10).ArmL(-10, 0, 35, 100);
    s.LegL(6, 10, 8).LegR(0, 10, 6);
    return s;
}

// The burst: arms thrown wide and up, the back arched, feet apart.
Pose Burst() {
    Pose s;
    s.Body(0, 0, 14, 0, 20).Lift(0, 0.15f, 0);
    s.ArmR(120, 0, 55, 10).ArmL(120, 0, 55, 10);
    s.LegL(4, 18, 10).LegR(4, 18, 10);
    return s;
}

using Keys = std::vector<FigurePoseKey>;

Keys Hold(const Pose& from, float reach, const Pose& held) {
    return {{0, from.p}, {reach, held.p}, {1, held.p}};
}

// A spin about the pelvis's axis (x a roll, y a turn) through a whole turn, in quarter steps.
Keys Spin(Pose body, int axis, float sign) {
    Keys k;
    for (int q = 0; q <= 4; ++q) {
        Pose s = body;
        s.p.turn[VB_PELVIS][axis] += sign * 90.0f * float(q);
        k.push_back({float(q) / 4, s.p});
    }
    return k;
}

// Swings one after another over the whole set: each a wind-up, a cut and a follow-through.
Keys Flurry(int cuts) {
    Keys k = {{0, Stance().p}};
    for (int c = 0; c < cuts; ++c) {
        const float t0 = float(c) / float(cuts), step = 1.0f / float(cuts), side = c % 2 ? -1.0f : 1.0f;
        k.push_back({t0 + step * 0.3f, Swing(c % 3 == 2 ? 150 : 100, 50 * side, 90 * side).p});
        k.push_back({t0 + step * 0.7f, Swing(60, -40 * side, 90 * side, -18).p});
    }
    k.push_back({1, Stance().p});
    return k;
}
} // namespace

std::vector<FigurePoseKey> FigureMotionKeys(uint8_t set) {
    const Pose stance = Stance();
    switch (set) {
    case FM_STAND:
        return {{0, Breath(0).p}, {0.5f, Breath(1).p}, {1, Breath(0).p}};
    case FM_WALK: {
        Pose end = Stride(0.3f);
        return {{0, stance.p}, {0.25f, Stride(1).p}, {0.5f, Stride(-1).p}, {0.75f, Stride(1).p}, {1, end.p}};
    }
    case FM_RUN:
        return Hold(stance, 0.4f, Lean(35));
    case FM_STEP:
        return {{0, stance.p}, {0.4f, Tuck(0.9f).p}, {1, stance.p}};
    case FM_DASH:
        return Hold(Lean(20), 0.35f, Lean(60));
    case FM_GUARD:
        return Hold(stance, 0.3f, Guard());
    case FM_CHARGE:
        return {{0, stance.p}, {0.35f, Charge(0.7f).p}, {0.7f, Charge(1).p}, {1, Charge(1).p}};
    case FM_HIT:
        return {{0, stance.p}, {0.2f, Flinch(0).p}, {1, stance.p}};
    case FM_TUMBLE:
        return Spin(Tuck(-0.5f), 0, -1);
    case FM_TUMBLE_BACK:
        return Spin(Tuck(-0.5f), 0, 1);
    case FM_DOWN: {
        Pose falling = Blown();
        falling.Lift(0, -1.2f, 0.3f).Turn(VB_PELVIS, 60);
        return {{0, Flinch(0).p}, {0.3f, falling.p}, {0.55f, Lying().p}, {1, Lying().p}};
    }
    case FM_SHOT:
        return {{0, stance.p}, {0.3f, Aim(85).p}, {0.78f, Aim(88).p}, {0.88f, Aim(100).p}, {1, Aim(85).p}};
    case FM_SHOT_FOLLOW: {
        Pose other = Aim(40);
        other.ArmL(90, 10, 0, 5).Body(0, -10, -8, -10);
        return {{0, Aim(85).p}, {0.4f, other.p}, {1, stance.p}};
    }
    case FM_MOVE_SHOT:
        return {{0, stance.p}, {0.3f, Aim(82).p}, {0.85f, Aim(92).p}, {1, stance.p}};
    case FM_MELEE:
        return {{0, stance.p},
                {0.3f, Swing(150, 55, 70).p},
                {0.55f, Swing(75, -10, 90, -16).p},
                {0.8f, Swing(45, -60, 90, -18).p},
                {1, stance.p}};
    case FM_FINISHER: {
        Pose up = Raised(1);
        up.Body(8, 0, 12, 0, 10);
        return {{0, stance.p},
                {0.3f, up.p},
                {0.5f, Swing(35, 0, 0, -32).p},
                {0.8f, Swing(30, 0, 0, -30).p},
                {1, stance.p}};
    }
    case FM_FINISHER_HIGH: {
        Pose low = Swing(15, 40, 0, -20);
        low.Lift(0, -0.7f, 0);
        return {
            {0, stance.p}, {0.25f, low.p}, {0.5f, Swing(170, -10, 0, 10).p}, {1, Swing(160, -10, 0, 8).p}};
    }
    case FM_FINISHER_LOW: {
        Pose a = Swing(40, 70, 90, -25), b = Swing(40, -70, 90, -25);
        a.Lift(0, -0.9f, 0), b.Lift(0, -0.9f, 0);
        return {{0, stance.p}, {0.3f, a.p}, {0.6f, b.p}, {1, b.p}};
    }
    case FM_DASH_WIND_UP: {
        Pose back = Swing(60, 110, 90, -25);
        back.Body(-20, 30, -15, 20);
        return Hold(stance, 0.5f, back);
    }
    case FM_DASH_ATTACK: {
        Pose lunge = Aim(90);
        lunge.Body(-28, 5, -15).Lift(0, -0.3f, -0.4f).LegL(50, 4, 60).LegR(-35, 4, 20);
        return {{0, Swing(60, 110, 90, -25).p}, {0.25f, lunge.p}, {0.7f, lunge.p}, {1, stance.p}};
    }
    case FM_SKILL: {
        Keys k = Spin(Raised(0.6f), 1, 1);
        k[2].pose = Raised(1).p;
        k[2].pose.turn[VB_PELVIS][1] = 180;
        k.push_back({1, stance.p});
        for (size_t i = 0; i + 1 < k.size(); ++i)
            k[i].at *= 0.8f;
        return k;
    }
    case FM_WIN:
        return Hold(stance, 0.35f, Victory());
    case FM_LOSE:
        return Hold(Flinch(0), 0.45f, Kneel());
    case FM_BURST:
        return {{0, Charge(1).p}, {0.3f, Burst().p}, {0.75f, Burst().p}, {1, stance.p}};
    case FM_RECOVER:
        return {{0, Tuck(0.8f).p}, {0.6f, Tuck(0.3f).p}, {1, stance.p}};
    case FM_BLOWN:
        return Hold(Flinch(0), 0.3f, Blown());
    case FM_RECOIL: {
        Pose back = Flinch(-1);
        back.Lift(0, -0.2f, 0.8f);
        return {{0, stance.p}, {0.3f, back.p}, {1, stance.p}};
    }
    case FM_RUN_STOP: {
        Pose brake = stance;
        brake.Body(18, 0, 6, 0, -8)
            .LegL(45, 4, 15)
            .LegR(-10, 4, 45)
            .ArmR(55, 20, 20, 30)
            .ArmL(55, 20, 20, 30);
        return {{0, Lean(35).p}, {0.45f, brake.p}, {1, stance.p}};
    }
    case FM_DASH_END:
        return {{0, Lean(60).p}, {0.6f, Lean(15).p}, {1, stance.p}};
    case FM_RUSH:
        return Flurry(8);
    case FM_RAISED:
        return Hold(stance, 0.35f, Raised(1));
    case FM_SLASH_RUN:
        return Flurry(6);
    default:
        return {{0, stance.p}, {1, stance.p}};
    }
}

void FigureTurnQuaternion(const float degrees[3], float q[4]) {
    // The turn about x, then y, then z, as one quaternion; the file keeps its conjugate.
    float r[4] = {1, 0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        const float half = degrees[axis] * 0.5f * 0.0174532924f;
        const float a[4] = {std::cos(half), axis == 0 ? std::sin(half) : 0, axis == 1 ? std::sin(half) : 0,
                            axis == 2 ? std::sin(half) : 0};
        // r := a * r (the new turn applied after the ones before it).
        const float w = a[0] * r[0] - a[1] * r[1] - a[2] * r[2] - a[3] * r[3];
        const float x = a[0] * r[1] + a[1] * r[0] + a[2] * r[3] - a[3] * r[2];
        const float y = a[0] * r[2] - a[1] * r[3] + a[2] * r[0] + a[3] * r[1];
        const float z = a[0] * r[3] + a[1] * r[2] - a[2] * r[1] + a[3] * r[0];
        r[0] = w, r[1] = x, r[2] = y, r[3] = z;
    }
    q[0] = r[0], q[1] = -r[1], q[2] = -r[2], q[3] = -r[3];
}
