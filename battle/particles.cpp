// Emitters and particles: key tracks, births, paths, trails and the per-step motion.
#include "battle/particles.h"
#include "engine/math/matrix.h"
#include "platform/sys/sys.h"

#include <climits>
#include <cmath>
#include <new>

namespace {
// Evaluates an emitter's key track and runs its trail, path points and particles.
// InitEmitterRuntime allocates the arrays and births the particles, StepEmitter then advances them
// by instance time, ReseedEmitterRuntime draws new births and paths at a wrap, and
// FreeEmitterRuntime releases the arrays. Each particle's offset is computed anew from its birth
// offset and the elapsed time, so step length does not add up as drift; only the trail depends on
// earlier steps. The emitter definition is read throughout and must keep its segments and
// particleCount while a runtime made from it exists.
void TakeKey(CEffectEmitterState* out, const tag_KLDEFCKEY& k, uint8_t groups) {
    if (groups & EFC_LERP_POSITION) out->position = k.position;
    if (groups & EFC_LERP_ROTATION) out->rotation = k.rotation;
    if (groups & EFC_LERP_SCALE) out->scale = k.scale;
    if (groups & EFC_LERP_ALPHA) out->alpha = k.alpha;
    if (groups & EFC_LERP_COLOUR) {
        out->red = k.red;
        out->green = k.green;
        out->blue = k.blue;
    }
}

// The texture map holds indices, so it is copied from one key and not blended.
void TakeMap(CEffectEmitterState* out, const tag_KLDEFCKEY& k) {
    for (int i = 0; i < 8; ++i)
        out->textureMap[i] = k.textureMap[i];
    out->offsetU = k.offsetU;
    out->offsetV = k.offsetV;
}

// Masks the group bits out of an emitter's flags; given to TakeKey as it is, it copies all five
// groups.
constexpr uint8_t kAllGroups = 0x1F;

CkldVector3 Lerp(const CkldVector3& p, const CkldVector3& k, float u) {
    return p + (k - p) * u;
}

// The difference is taken in int so that a falling value works: from 200 to 100 at u 0.25 it is
// -100 x 0.25 + 200 = 175. The fraction is cut off.
uint8_t LerpByte(uint8_t p, uint8_t k, float u) {
    float v = float(int(k) - int(p)) * u + float(p);
    // Extrapolated values stay inside the byte.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return uint8_t(v);
}

// (rand() % 2000) x 0.001 - 1 per component, x first.
float RandomUnit() {
    // Gives -1 to 0.999 in steps of 0.001.
    return float(SysRand() % 2000) * 0.001f - 1.0f;
}
// Three statements fix the draw order; as arguments of one call the draws could happen in a
// different order.
CkldVector3 RandomJitter(const CkldVector3& j) {
    float x = RandomUnit();
    float y = RandomUnit();
    float z = RandomUnit();
    return CkldVector3::Make(j.x * x, j.y * y, j.z * z);
}

void RotateY(CkldVector3* v, float degrees) {
    CkldMatrix m;
    m.SetRotationY(degrees);
    v->Transform(m);
}

// rand() % m for the spawn distance, m = trunc(span x scale); d0 when m is not above 0.
float SpawnDistance(const tag_KLDEFCEMITTER* e, float scale) {
    float span = (e->spawnMax - e->spawnMin) * scale;
    // A span below 1 would make the modulo below divide by zero. The negated test also catches
    // NaN.
    if (!(span >= 1.0f)) return e->spawnMin;
    int m = span >= float(INT_MAX) ? INT_MAX : int(span);
    // With spawnMin 1, spawnMax 3 and scale 100, the draw is 0 to 199 and the distance 1.00 to
    // 2.99 in steps of 0.01.
    return float(SysRand() % m) / scale + e->spawnMin;
}

// Turns the x axis by random angles into the particle's direction and puts its birth offset along
// it. A wrap uses scale 10 instead of 100, so its distances fall on coarser steps of 0.1.
void BirthParticle(CEffectParticle* p, const tag_KLDEFCEMITTER* e, const CkldVector3* direction,
                   bool atWrap) {
    CkldVector3 d = CkldVector3::Make(1.0f, 0.0f, 0.0f);
    CkldMatrix m;
    if (e->planar) {
        // Turning about y alone keeps the direction in the horizontal plane.
        RotateY(&d, float(SysRand() % 360));
    } else {
        float x = float(SysRand() % 360);
        float y = float(SysRand() % 360);
        float z = float(SysRand() % 360);
        m.SetRotationAngles(x, y, z);
        d.Transform(m);
    }
    if (e->planar && (e->flags & EFC_PATH) && direction) {
        m.SetRotation(direction);
        d.Transform(m);
    }
    p->direction = d;
    float distance = SpawnDistance(e, atWrap ? 10.0f : 100.0f);
    // baseOffset stays fixed until the next birth; StepEmitter works from it and rewrites offset.
    p->baseOffset = d * distance;
    p->offset = p->baseOffset;
    if ((e->flags & EFC_PATH) && p->points) ComputePathPoints(e, p->points);
}

void ScaleAndFade(CEffectEmitterState* s, const tag_KLDEFCEMITTER* e) {
    s->scale *= e->trailScale;
    float a = float(s->alpha) * e->trailAlpha;
    s->alpha = !(a > 0.0f) ? 0 : a >= 255.0f ? 255 : uint8_t(a);
}
} // namespace

// Groups without their flag hold the first key's value for the whole track; flagged ones follow
// the keys. A false result before the start, past the end or past the last key still fills out,
// with the first or the last key's values.
bool EvaluateEmitterKeys(CEffectEmitterState* out, float time, const tag_KLDEFCEMITTER* e) {
    if (!out || !e || e->keyCount == 0 || !e->keys) return false;
    const tag_KLDEFCKEY* keys = e->keys;
    const tag_KLDEFCKEY& first = keys[0];
    const tag_KLDEFCKEY& last = keys[e->keyCount - 1];
    uint8_t groups = e->flags & kAllGroups;
    bool mesh = e->kind == EFC_KIND_MESH;
    if (time < e->start) {
        TakeKey(out, first, kAllGroups);
        TakeMap(out, first);
        return false;
    }
    if (time <= e->end && time <= last.time) {
        // Sets the base that the flagged groups then overwrite.
        TakeKey(out, first, kAllGroups);
        for (uint32_t i = 0; i < e->keyCount; ++i) {
            const tag_KLDEFCKEY& k = keys[i];
            if (k.time == time) {
                TakeKey(out, k, groups);
                if (mesh) TakeMap(out, k);
                return true;
            }
            if (i == 0 || !(k.time > time)) continue;
            const tag_KLDEFCKEY& p = keys[i - 1];
            float span = k.time - p.time;
            // When time lies before the first key, the first pair is extrapolated: keys at 2 and 4
            // sampled at 1 give u = -0.5. Two keys at one time give 0, the earlier key.
            float u = span != 0.0f ? (time - p.time) / span : 0.0f;
            if (groups & EFC_LERP_POSITION) out->position = Lerp(p.position, k.position, u);
            if (groups & EFC_LERP_ROTATION) out->rotation = Lerp(p.rotation, k.rotation, u);
            if (groups & EFC_LERP_SCALE) out->scale = Lerp(p.scale, k.scale, u);
            if (groups & EFC_LERP_ALPHA) out->alpha = LerpByte(p.alpha, k.alpha, u);
            if (groups & EFC_LERP_COLOUR) {
                out->red = LerpByte(p.red, k.red, u);
                out->green = LerpByte(p.green, k.green, u);
                out->blue = LerpByte(p.blue, k.blue, u);
            }
            if (mesh) {
                // The map steps, holding the earlier key's indices until the next key is reached,
                // while the offsets slide.
                for (int m = 0; m < 8; ++m)
                    out->textureMap[m] = p.textureMap[m];
                out->offsetU = p.offsetU + (k.offsetU - p.offsetU) * u;
                out->offsetV = p.offsetV + (k.offsetV - p.offsetV) * u;
            }
            return true;
        }
        // Reached when a single key lies later than time; the first key's values set above stand.
        return true;
    }
    TakeKey(out, first, kAllGroups);
    TakeKey(out, last, groups);
    if (mesh) TakeMap(out, last);
    return false;
}

// Replaces the existing keys with one zeroed key, whose alpha of 0 makes it invisible. It sits at
// the emitter's start, not at time.
void InsertDefaultKey(float time, tag_KLDEFCEMITTER* e) {
    if (!e || !(e->start <= time && time <= e->end)) return;
    tag_KLDEFCKEY* key = new (std::nothrow) tag_KLDEFCKEY[1]();
    if (!key) return;
    key->red = key->green = key->blue = 255;
    // An identity map: each entry points to its own index.
    for (uint8_t i = 0; i < 8; ++i)
        key->textureMap[i] = i;
    key->time = e->start;
    // Released only after the new key was allocated, so a failure keeps the old track.
    delete[] e->keys;
    e->keys = key;
    e->keyCount = 1;
}

void ComputePathPoints(const tag_KLDEFCEMITTER* e, CkldVector3* points) {
    if (!e || !points) return;
    uint32_t n = e->segments;
    if (e->pathMode & EFC_PATH_JAGGED) {
        // The way to pathEnd is cut into n + 1 equal steps: with 4 segments and a pathEnd x of 10,
        // each adds 2. Jitter is added to the running position, so one point's deviation carries
        // on into the later ones.
        CkldVector3 step = e->pathEnd * (1.0f / float(n + 1));
        CkldVector3 at;
        for (uint32_t i = 0; i <= n; ++i) {
            at = at + step + RandomJitter(e->jitter);
            points[i] = at;
        }
    } else if (e->pathMode & EFC_PATH_CURVED) {
        CkldVector3 a = RandomJitter(e->jitter);
        CkldVector3 axis = e->pathEnd.Normalized();
        float angle = RandomUnit() * e->bendAmplitude;
        // The jittered bend point is turned about the line to pathEnd by up to bendAmplitude
        // either way, so that repeated curves bulge to different sides.
        CkldVector3 c = e->bendPoint + a;
        // A pathEnd of zero length gives no axis to turn about.
        if (axis.LengthSq() > 0.0f) {
            CkldMatrix m;
            m.SetRotationAxis(angle, &axis);
            c.Transform(m);
        }
        CkldVector3 end = e->pathEnd + RandomJitter(e->jitter);
        points[n] = end;
        for (uint32_t i = 0; i < n; ++i) {
            float s = float(i) / float(n);
            // A quadratic Bezier curve starting at the origin, whose term is therefore absent.
            // Halfway, s = 0.5 gives c x 0.5 + end x 0.25. With no segments the loop does not run
            // and the division by n is not reached.
            points[i] = c * (2.0f * s * (1.0f - s)) + end * (s * s);
        }
    }
}

// A trail takes precedence over path points. After a false return the arrays made so far remain in
// rt for FreeEmitterRuntime; they are zeroed on allocation, so particles not yet reached have null
// points.
bool InitEmitterRuntime(CEffectEmitterRuntime* rt, const tag_KLDEFCEMITTER* e, const CkldVector3* direction) {
    uint32_t n = e->segments;
    if (EmitterHasTrail(e)) {
        rt->trail = new (std::nothrow) CEffectEmitterState[n]();
        if (!rt->trail) return false;
    } else if (e->flags & EFC_PATH) {
        rt->pathPoints = new (std::nothrow) CkldVector3[n + 1]();
        if (!rt->pathPoints) return false;
        ComputePathPoints(e, rt->pathPoints);
    }
    if (!e->particleFlag || e->particleCount == 0) return true;
    rt->particles = new (std::nothrow) CEffectParticle[e->particleCount]();
    if (!rt->particles) return false;
    for (uint32_t i = 0; i < e->particleCount; ++i) {
        CEffectParticle* p = &rt->particles[i];
        if (e->flags & (EFC_TRAIL | EFC_PATH)) {
            p->points = new (std::nothrow) CkldVector3[n + 1]();
            if (!p->points) return false;
        }
        BirthParticle(p, e, direction, false);
    }
    return true;
}

// Reuses the arrays from InitEmitterRuntime and leaves the trail as it is.
void ReseedEmitterRuntime(CEffectEmitterRuntime* rt, const tag_KLDEFCEMITTER* e,
                          const CkldVector3* direction) {
    if (rt->pathPoints) ComputePathPoints(e, rt->pathPoints);
    for (uint32_t i = 0; rt->particles && i < e->particleCount; ++i)
        BirthParticle(&rt->particles[i], e, direction, true);
}

// The particles' points go before the array that holds their pointers. Nulling the pointers
// afterwards makes a second call harmless.
void FreeEmitterRuntime(CEffectEmitterRuntime* rt, const tag_KLDEFCEMITTER* e) {
    for (uint32_t i = 0; rt->particles && i < e->particleCount; ++i)
        delete[] rt->particles[i].points;
    delete[] rt->particles;
    delete[] rt->trail;
    delete[] rt->pathPoints;
    rt->particles = nullptr;
    rt->trail = nullptr;
    rt->pathPoints = nullptr;
}

void StepEmitter(CEffectEmitterRuntime* rt, const tag_KLDEFCEMITTER* e, float t) {
    if (!(e->start <= t && t <= e->end)) return;
    uint32_t n = e->segments;
    // The first afterimage waits one interval after the emitter's start, the later ones an
    // interval after the previous.
    if (rt->trail && rt->lastTrailTime + e->trailInterval <= t && e->start + e->trailInterval <= t) {
        // Shifts from the oldest end so that no entry is overwritten before it is copied. A trail
        // exists only with at least one segment, so n - 1 does not wrap.
        for (uint32_t i = n - 1; i >= 1; --i) {
            rt->trail[i] = rt->trail[i - 1];
            ScaleAndFade(&rt->trail[i], e);
        }
        // Must come before the keys are evaluated below: current still holds the previous step's
        // state, which is what the newest afterimage shows.
        rt->trail[0] = rt->current;
        ScaleAndFade(&rt->trail[0], e);
        for (uint32_t j = 0; rt->particles && j < e->particleCount; ++j) {
            CEffectParticle* p = &rt->particles[j];
            if (!p->points) continue;
            for (uint32_t i = n - 1; i >= 1; --i)
                p->points[i] = p->points[i - 1];
            // The offset here is likewise that of the previous step, matching trail[0].
            p->points[0] = p->offset;
        }
        rt->lastTrailTime = t;
    }
    EvaluateEmitterKeys(&rt->current, t, e);
    if (!rt->particles) return;
    float dt = t - e->start;
    float len = e->end - e->start;
    uint8_t f = e->motion;
    for (uint32_t j = 0; j < e->particleCount; ++j) {
        CEffectParticle* p = &rt->particles[j];
        const CkldVector3& b = p->baseOffset;
        const CkldVector3& d = p->direction;
        CkldVector3 o = b;
        // Shrinking wins over moving when both are set. In a window of 2 seconds, k is 0.75 after
        // 0.5 seconds and reaches 0 at the end.
        if (f & (EFC_SHRINK_X | EFC_SHRINK_Y | EFC_SHRINK_Z)) {
            // A window of no length is already at its end.
            float k = len > 0.0f ? 1.0f - dt / len : 0.0f;
            if (f & EFC_SHRINK_X) o.x = k * b.x;
            if (f & EFC_SHRINK_Y) o.y = k * b.y;
            if (f & EFC_SHRINK_Z) o.z = k * b.z;
        } else if (f & (EFC_MOVE_X | EFC_MOVE_Y | EFC_MOVE_Z)) {
            float v = e->speed;
            if (f & EFC_MOVE_X) o.x = d.x * v * dt + b.x;
            // Acceleration bends only y. With speed 2, acceleration -1 and d.y 1, the particle is
            // 0.5 above its birth offset at dt 0.5 and back level with it at dt 1.
            if (f & EFC_MOVE_Y) o.y = (e->acceleration * dt + d.y) * v * dt + b.y;
            if (f & EFC_MOVE_Z) o.z = d.z * v * dt + b.z;
        }
        // Comes last so that the shrunk or moved offset is what turns about y.
        if (f & EFC_SPIN_Y) RotateY(&o, dt * e->spinRate);
        p->offset = o;
    }
}
