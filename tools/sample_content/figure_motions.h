// The poses of the sample figures' visible skeleton through each of their animation sets:
// standing, walking, the dashes with their lean, steps, guard, charge, shots, every swing of
// the weapon, the hit reactions, blow-aways, falls, getting up, the knock-out and win poses,
// the skills' poses in outline.
#pragma once

#include <cstdint>
#include <vector>

// The visible skeleton: the pelvis carries the whole figure, the spine the chest, the neck the
// head; each arm upper arm, forearm and hand; each leg thigh, shin and foot.
enum VisualBone : uint8_t {
    VB_PELVIS,
    VB_SPINE,
    VB_NECK,
    VB_UPPER_ARM_L,
    VB_FOREARM_L,
    VB_HAND_L,
    VB_UPPER_ARM_R,
    VB_FOREARM_R,
    VB_HAND_R,
    VB_THIGH_L,
    VB_SHIN_L,
    VB_FOOT_L,
    VB_THIGH_R,
    VB_SHIN_R,
    VB_FOOT_R,
    VISUAL_BONES
};

// Turns of each bone in its parent's frame, degrees about x, then y, then z (x raises a limb
// forward and tips the body back; y turns to the figure's right; z moves the left limbs out,
// the right ones in), and the pelvis moved from its place.
struct FigurePose {
    float turn[VISUAL_BONES][3] = {};
    float lift[3] = {};
};

struct FigurePoseKey {
    float at; // fraction of the set's length
    FigurePose pose;
};

// The sets of the characters' figures, by animation-set index (the order of the figures' set
// list); `guns` holds the weapon along the arm (aimed) rather than across the fist.
enum FigureMotion : uint8_t {
    FM_STAND,
    FM_WALK,
    FM_RUN,
    FM_STEP,
    FM_DASH,
    FM_GUARD,
    FM_CHARGE,
    FM_HIT,
    FM_TUMBLE,
    FM_DOWN,
    FM_SHOT,
    FM_MELEE,
    FM_FINISHER,
    FM_SKILL,
    FM_WIN,
    FM_LOSE,
    FM_BURST,
    FM_RECOVER,
    FM_BLOWN,
    FM_TUMBLE_BACK,
    FM_RECOIL,
    FM_RUN_STOP,
    FM_DASH_END,
    FM_SHOT_FOLLOW,
    FM_MOVE_SHOT,
    FM_DASH_WIND_UP,
    FM_DASH_ATTACK,
    FM_FINISHER_HIGH,
    FM_FINISHER_LOW,
    FM_RUSH,
    FM_RAISED,
    FM_SLASH_RUN,
    FIGURE_MOTIONS
};

// The keys of a set, the first at 0 and the last at 1; an unknown set stands.
std::vector<FigurePoseKey> FigureMotionKeys(uint8_t set);
// Quaternion (w x y z) of a pose's turn, as the .x files store rotations.
void FigureTurnQuaternion(const float degrees[3], float q[4]);
