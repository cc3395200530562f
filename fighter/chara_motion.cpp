// The fighter's animation: its own instance of the character's skinned model (body tracks 0
// and 1, part tracks 2 up), motions and the animation clock.
#include "engine/frame_timer.h"
#include "engine/graphics/resource_tables.h"
#include "fighter/chara.h"
#include "fighter/chara_motion.h"

namespace {
// Clock differences below this are not given to the model.
const float kClockStep = 0.001f;

// Sets *model even when it returns false, so callers may use the pointer only after a true result.
// A negative skinInstance means that no instance could be found or added.
bool HasInstance(CChara* f, CSkinMeshRecord** model) {
    *model = f->GetModel();
    return *model && f->skinInstance >= 0;
}
} // namespace

// Gives the fighter one instance of its own model and one for each animated weapon row, taking a
// free instance before adding a new one. The weapon part runs even when the fighter has no model.
void CChara::CreateAnimControllers() {
    if (GetModel()) {
        int instance = FindFreeSkinInstance(skinId);
        if (instance >= 0) {
            SetSkinInstanceInUse(1, instance, skinId);
            ResetSkinInstanceTime(instance, skinId);
        } else {
            // Tracks 0 and 1 serve the body and each part gets one more, so 3 parts need 5 tracks,
            // numbered 0 to 4. PlayMotionTracks relies on this when it addresses part i as track i
            // + 2.
            instance = AddSkinInstanceEx(-1, -1, partCount + 2, -1, skinId);
            if (instance >= 0) SetSkinInstanceInUse(1, instance, skinId);
        }
        skinInstance = instance;
    }
    if (!weaponInstances || !weapons) return;
    for (uint8_t row = 0; row < weaponCount; ++row) {
        const tag_KLDWEAPON& w = weapons[row];
        if (!w.animated || !GetSkin(w.modelId)) {
            // A negative entry marks a row without an instance, and AdvanceAnimation skips the
            // model calls for it. A failed AddSkinInstance leaves the same kind of mark.
            weaponInstances[row] = -1;
            continue;
        }
        int instance = FindFreeSkinInstance(w.modelId);
        if (instance < 0) instance = AddSkinInstance(w.modelId);
        if (instance >= 0) {
            SetSkinInstanceInUse(1, instance, w.modelId);
            SetSkinInstanceAnimation(instance, weaponAnim, w.modelId);
        }
        weaponInstances[row] = instance;
    }
}

// Returns 0 and leaves the clocks alone when the motion is already playing, unless force asks for
// a restart. The motion must be stored before PlayMotionTracks, which reads it from the fighter.
uint32_t CChara::SetMotion(uint8_t m, uint32_t immediate, uint32_t force) {
    if (m == motion && !force) return 0;
    motionTime = 0;
    motionClock = 0;
    motion = m;
    ResetSkinInstanceTime(skinInstance, skinId);
    PlayMotionTracks(this, immediate);
    return 1;
}

void PlayMotionTracks(CChara* f, uint32_t immediate) {
    CSkinMeshRecord* model;
    if (!HasInstance(f, &model)) return;
    const uint8_t m = f->motion;
    // Part tables are indexed by motion, so this bound must hold before they are read. The part
    // clock is zeroed only in this branch; it runs on when one motion with parts follows another.
    if (m >= f->partMotionCount || !f->partMotionTables) {
        f->partMotionTime = 0;
        f->partMotionClock = 0;
        for (int track = 2; track < f->partCount + 2; ++track)
            model->EnableTrack(f->skinInstance, track, 0);
    } else {
        for (int i = 0; i < f->partCount; ++i)
            if (f->partMotionTables[i])
                model->SetTrackAnimation(f->skinInstance, i + 2, f->partMotionTables[i][m]);
    }
    if (immediate)
        model->SetInstanceAnimation(f->skinInstance, m);
    else
        model->BlendToAnimation(f->skinInstance, m);
}

// motionTime is the fighter's clock and motionClock is how much of it the model has received.
// Small steps add up until their sum passes kClockStep: steps of 0.0004 s are handed over on the
// third, as 0.0012 s. A rate of 0 adds no time and places the model at the absolute time instead,
// which ApplyNetState uses.
void CChara::AdvanceAnimation(float rate) {
    CSkinMeshRecord* model;
    if (!HasInstance(this, &model)) return;
    const float step = GetFrameSeconds() * rate;
    if (weapon < weaponCount && weapons && weapons[weapon].animated && weaponInstances) {
        weaponAnimTime += step;
        UpdateWeaponAnimEnd();
        CSkinMeshRecord* weaponModel = GetSkin(weapons[weapon].modelId);
        const int instance = weaponInstances[weapon];
        if (weaponModel && instance >= 0) {
            if (rate == 0) {
                weaponModel->SetInstanceTime(instance, weaponAnimTime);
                weaponAnimClock = weaponAnimTime;
            } else if (weaponAnimTime - weaponAnimClock > kClockStep) {
                weaponModel->AdvanceTime(instance, double(weaponAnimTime - weaponAnimClock));
                weaponAnimClock = weaponAnimTime;
            }
        }
    }
    motionTime += step;
    // The banish pose holds at 0.2 s while its move goes on.
    if (motion == motionTable[MOTION_BANISH] && dashAngle > 0 && motionTime > 0.2f) motionTime = 0.2f;
    if (motion < partMotionCount) {
        partMotionTime += step;
        if (partMotionTime - partMotionClock > kClockStep) {
            // Part tracks are set to an absolute position, whereas the body below is advanced by a
            // difference.
            for (int i = 0; i < partCount; ++i)
                model->SetTrackPosition(skinInstance, i + 2, partMotionTime);
            partMotionClock = partMotionTime;
        }
    }
    if (!IsLoopingMotion()) IsMotionFinished();
    // If motionTime has gone back behind the clock, counting restarts from 0: with time 0.05 and
    // clock 0.9 the model advances by 0.05. Without this the difference would stay negative and
    // the body would stand still until the time passed 0.9 again.
    if (motionTime < motionClock) motionClock = 0;
    if (rate == 0) {
        model->SetInstanceTime(skinInstance, motionTime);
        motionClock = motionTime;
    } else if (motionTime - motionClock > kClockStep) {
        model->AdvanceTime(skinInstance, double(motionTime - motionClock));
        motionClock = motionTime;
    }
}

void CChara::UpdateAnimRate() {
    if (!CanAct()) return;
    const bool fast = (state == CHARA_MELEE && burst) || (state == CHARA_HIT_STUN && reactionType < 5) ||
                      (motion == motionTable[MOTION_BOOST_DASH_END] && dashPhase == 1);
    // At 1.2 a motion of 0.6 s is over in 0.5 s.
    AdvanceAnimation(fast ? 1.2f : 1.0f);
}
