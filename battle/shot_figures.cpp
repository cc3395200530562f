// The summoned figures: skinned models that play their animation sets by the time they have
// left, the walking figure that steers toward a goal and leaves footsteps, and the figure that
// runs at its target.
#include "battle/shot_common.h"
#include "battle/shot_list.h"
#include "engine/graphics/resource_tables.h"
#include "engine/math/matrix.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"

#include <algorithm>
#include <vector>

namespace {
const uint16_t FigureSound = 74, SummonSound = 64, RunSound = 44;

// A figure's model and its own instance of it; usable only when both exist.
struct Figure {
    CSkinMeshRecord* skin;
    int instance;
    CSkinInstance* state;

    bool Get(const CShot* s, uint16_t slot) {
        skin = GetSkin(slot);
        instance = s->param.drawId == SHOT_NO_INSTANCE ? -1 : int(s->param.drawId);
        state = skin && instance >= 0 ? skin->GetInstance(instance) : nullptr;
        return state != nullptr;
    }
    int Set() const { return int(state->currentSet); }
    double Length() const { return skin->GetAnimationLength(Set()); }
    // Starts a set (kept time 0) unless it already plays.
    void Start(int set) { skin->SetInstanceAnimation(instance, set); }
    // Starts a set keeping the instance's time.
    void StartKeepingTime(int set) {
        const double t = state->time;
        if (skin->SetInstanceAnimation(instance, set)) skin->SetInstanceTime(instance, t);
    }
    void Restart() { skin->SetInstanceTime(instance, 0.0); }
    bool Ended(double ahead) const { return state->time + ahead >= Length() - 0.001; }
    // A looping set runs on; a one-shot set stops at its end.
    void Advance(float dt, bool looping) {
        double by = dt;
        if (!looping) by = std::max(0.0, std::min(by, Length() - 0.001 - state->time));
        skin->AdvanceTime(instance, by);
    }
};

void PlaySoundAt(uint16_t sound, const CkldVector3* at, uint32_t flags, uint8_t* copyOut) {
    const uint8_t copy = PlaySoundFree(sound, flags, 1);
    if (copy != SOUND_NO_COPY) SetSound3D(sound, copy, at, 0);
    if (copyOut) *copyOut = copy;
}

void SpawnFollowingLoop(CShot* s, uint32_t slot, uint16_t effect) {
    s->ReleaseEffect(slot);
    if (CEffectInstance* e = SpawnEffect(&s->position, nullptr, 0, effect)) {
        e->SetLoop(1);
        e->SetFollowPosition(&s->position);
        s->effects[slot] = GetEffectHandle(e);
    }
}

// The walking figure's nine hit-sphere centres, posed at the shot and turned to its yaw.
void PoseWalker(CShot* s, Figure& f) {
    CkldMatrix turn, at;
    turn.SetRotationY(ShotYaw(s->direction) + 180.0f);
    at.SetTranslation(&s->position);
    const CkldMatrix world = turn * at;
    f.skin->UpdateInstancePose(&world, f.instance);
    if (f.skin->hitSphereCount == 0) return;
    std::vector<float> centres(size_t(f.skin->hitSphereCount) * 3);
    f.skin->CopyHitSphereCentres(centres.data());
    for (uint32_t i = 0; i < 9 && i < f.skin->hitSphereCount; ++i)
        s->trail.points[i].Set(centres[i * 3], centres[i * 3 + 1], centres[i * 3 + 2]);
}

// Footsteps every 0.7 s at whichever foot is not above the figure.
void StepWalker(CShot* s) {
    ShotTrail& t = s->trail;
    t.interval += ShotFrameSeconds();
    if (t.interval < 0.7f) return;
    for (uint32_t foot = 7; foot <= 8; ++foot) {
        CkldVector3 print = t.points[foot];
        print.y -= 21.0f;
        if (s->position.y >= print.y) {
            SpawnOnceEffect(278, &print, nullptr);
            t.interval = 0;
            return;
        }
    }
}

void WalkToGoal(CShot* s) {
    const float dt = ShotFrameSeconds();
    CkldVector3& goal = s->trail.angles[0];
    const float reach = s->param.speed * dt;
    if ((goal - s->position).Length() <= reach) goal = s->position + s->direction * 100.0f;
    SteerToward(&s->direction, (goal - s->position).Normalized(), s->param.turnRate * dt);
    StepWalker(s);
    s->trail.timer += dt;
    if (s->trail.timer >= 2.0f)
        if (CChara* target = s->target) {
            goal = *target->GetPosition();
            s->trail.timer = 0;
        }
    s->step = s->direction * reach;
}

// Where the running figure stops: in front of its target, by the target's facing.
CkldVector3 RunGoal(CChara* target) {
    return *target->GetPosition() +
           TurnedByFacing(CkldVector3::Make(1.6f, -58.0f, -100.0f), *target->GetFacing());
}
} // namespace

void CShot::UpdateFigureShot() {
    const float dt = ShotFrameSeconds();
    param.lifetime -= dt;
    Figure f;
    if (f.Get(this, 0)) {
        if (param.lifetime >= 8.5f) {
            param.radius = 0;
            f.Start(1);
        } else {
            if (param.radius == 0.0f) {
                param.radius = 100;
                PlaySoundAt(FigureSound, &position, SOUND_PLAY_LOOPING, &stageCount);
                SpawnFollowingLoop(this, 0, 250);
            }
            f.Start(0);
        }
        f.Advance(dt, true);
    }
    if (param.lifetime <= 0.0f) Destroy();
}

void CShot::UpdateWalkerShot() {
    const float dt = ShotFrameSeconds();
    param.lifetime -= dt;
    const float life = param.lifetime;
    Figure f;
    if (f.Get(this, 1) && trail.points && trail.angles) {
        if (life >= 11.0f) {
            f.Start(3);
        } else if (life >= 8.4f) {
            if (f.Set() != 1 && f.Set() != 2) f.Start(2);
            if (f.Ended(dt)) {
                if (f.Set() == 2)
                    f.Start(1);
                else
                    f.Restart();
                step = direction * (param.speed * dt);
            }
        } else if (life >= 0.0f) {
            f.Start(1);
            WalkToGoal(this);
        } else {
            f.Start(0);
        }
        if (life <= 17.0f) {
            f.Advance(dt, f.Set() == 1);
            PoseWalker(this, f);
        }
    }
    // The end effect and the figure's release are the shot end's own.
    if (life <= -1.0f) Destroy();
}

void CShot::UpdateSummonShot() {
    const float dt = ShotFrameSeconds();
    param.lifetime -= dt;
    Figure f;
    const bool runner = param.category == SHOT_CAT_SUMMON_RUN;
    if (f.Get(this, 2)) {
        if (f.Set() == 0 && alpha == 0 && f.state->time >= f.Length() - 0.2) {
            PlaySoundAt(SummonSound, &position, 0, nullptr);
            alpha = 1;
        }
        // Each set that ends leads into the next; the ones not listed loop or wait.
        static const int8_t SummonNext[] = {1, 2, -1, 4, -1};
        static const int8_t RunnerNext[] = {5, -1, -1, -1, -1, 6, -1, 8, -1, 10, -1};
        const int set = f.Set();
        const int8_t* next = runner ? RunnerNext : SummonNext;
        const int count = runner ? 11 : 5;
        if (set < count && next[set] >= 0 && f.Ended(0)) {
            f.Start(next[set]);
            if (runner && set == 0) PlaySoundAt(RunSound, &position, 0, nullptr);
        }
        const int now = f.Set();
        if (runner && now >= 5 && now <= 8)
            if (CChara* o = owner)
                direction = TurnedByFacing(CkldVector3::Make(0.0f, 0.0f, -1.0f), *o->GetFacing());
        if (runner && (now == 7 || now == 8))
            if (CChara* aim = target) {
                const CkldVector3 goal = RunGoal(aim);
                const CkldVector3 to = goal - position;
                const float reach = param.speed * dt;
                if (to.Length() <= reach) {
                    position = goal;
                    f.StartKeepingTime(9);
                } else {
                    position += to.Normalized() * reach;
                }
            }
        const int playing = f.Set();
        const bool looping =
            runner ? (playing == 6 || playing == 8 || playing == 10) : (playing == 2 || playing == 4);
        f.Advance(dt, looping);
    }
    if (param.lifetime <= 0.0f) Destroy();
}
