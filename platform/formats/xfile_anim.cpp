// Animation controller: tracks, events, looping and blending of the sampled poses.
#include "platform/formats/xfile_anim.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// Index of the last key at or before tick, or -1 before the first.
template <class K> int KeyBefore(const std::vector<K>& keys, double tick) {
    // The keys must be sorted by time for this binary search. Several keys at one time count as
    // passed together, so the last of them is chosen: times 0, 10, 10, 20 at tick 10 give index 2.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), tick, [](double t, const K& k) { return t < k.time; });
    return int(it - keys.begin()) - 1;
}

// The value of a key list at a tick: the rest value without keys, the first key before
// it, the last after it, else the two keys around it mixed by mix.
template <int N, class K, class Get, class Mix>
void Sample(const std::vector<K>& keys, double tick, const float* rest, float* out, Get value, Mix mix) {
    if (keys.empty()) {
        memcpy(out, rest, sizeof(float) * N);
        return;
    }
    const int i = KeyBefore(keys, tick);
    // With one key, or once the last key is reached, there is no pair to mix, so the nearest key's
    // value is copied unchanged.
    if (i < 0 || size_t(i) + 1 >= keys.size()) {
        memcpy(out, value(keys[i < 0 ? 0 : size_t(i)]), sizeof(float) * N);
        return;
    }
    const K& a = keys[size_t(i)];
    const K& b = keys[size_t(i) + 1];
    // The test comes first because the times are unsigned and their difference would wrap if b
    // were earlier. Keys at 100 and 300 sampled at tick 150 give t = 0.25.
    const float t = b.time > a.time ? float((tick - a.time) / double(b.time - a.time)) : 0.0f;
    mix(value(a), value(b), t, out);
}

void SampleVector(const std::vector<XVectorKey>& keys, double tick, const float* rest, float out[3]) {
    Sample<3>(
        keys, tick, rest, out, [](const XVectorKey& k) { return k.v; },
        [](const float* a, const float* b, float t, float* o) {
            for (int k = 0; k < 3; ++k)
                o[k] = a[k] + (b[k] - a[k]) * t;
        });
}

void SampleRotation(const std::vector<XRotationKey>& keys, double tick, const float* rest, float out[4]) {
    Sample<4>(
        keys, tick, rest, out, [](const XRotationKey& k) { return k.q; }, XQuaternionSlerp);
}

bool TrackOk(const XAnimController& c, int track) {
    return track >= 0 && size_t(track) < c.tracks.size();
}

int AddEvent(XAnimController& c, int track, XAnimEventType type, float value, double start, double duration) {
    // Nothing is queued for a bad track or a full list, so the list never grows past maxEvents
    // through here.
    if (!TrackOk(c, track) || c.events.size() >= c.maxEvents) return 0;
    // A negative duration becomes 0, which makes a ramp jump to its value. The start is not
    // compared with the global time, so an event keyed in the past is due at the next advance.
    c.events.push_back({track, type, start, duration < 0.0 ? 0.0 : duration, value, 0.0f, false});
    return 1;
}

} // namespace

void XQuaternionToMatrix(const float q[4], XMatrix& out) {
    // The row-vector rotation of the conjugate (x, y, z negated).
    const float w = q[0], x = -q[1], y = -q[2], z = -q[3];
    out = XMatrixIdentity();
    // These terms describe a pure rotation only for a unit quaternion, so callers normalise first.
    // For q = (0.7071, 0, 0, 0.7071) z is negated, m[0] becomes 0 and m[1] becomes -1: the x axis
    // turns to -y.
    out.m[0] = 1 - 2 * (y * y + z * z);
    out.m[1] = 2 * (x * y + z * w);
    out.m[2] = 2 * (x * z - y * w);
    out.m[4] = 2 * (x * y - z * w);
    out.m[5] = 1 - 2 * (x * x + z * z);
    out.m[6] = 2 * (y * z + x * w);
    out.m[8] = 2 * (x * z + y * w);
    out.m[9] = 2 * (y * z - x * w);
    out.m[10] = 1 - 2 * (x * x + y * y);
}

// b is copied and a[k] is read before out[k] is written, so out may be the same array as either
// input.
void XQuaternionSlerp(const float a[4], const float b[4], float t, float out[4]) {
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    float bb[4] = {b[0], b[1], b[2], b[3]};
    // q and -q are the same rotation. Flipping b when the dot product is negative takes the
    // shorter way round.
    if (d < 0.0f) {
        d = -d;
        for (float& v : bb)
            v = -v;
    }
    float ka, kb;
    // Near-equal rotations are mixed linearly: the sine below would be close to 0, and a dot
    // product rounded above 1 would make acos return NaN.
    if (d > 0.9995f) {
        ka = 1.0f - t;
        kb = t;
    } else {
        const float th = std::acos(d);
        const float s = std::sin(th);
        // For a dot product of 0.5 the angle is 60 degrees, and t = 0.5 gives both weights sin 30
        // / sin 60, about 0.577.
        ka = std::sin((1.0f - t) * th) / s;
        kb = std::sin(t * th) / s;
    }
    float len = 0.0f;
    for (int k = 0; k < 4; ++k) {
        out[k] = ka * a[k] + kb * bb[k];
        len += out[k] * out[k];
    }
    len = std::sqrt(len);
    if (len > 0.0f)
        for (int k = 0; k < 4; ++k)
            out[k] /= len;
}

int XAnimCreate(const XFileData& file, XAnimController& out, uint32_t maxTracks, uint32_t maxEvents) {
    // The output is reset before the check, so a file without sets leaves an empty controller
    // behind.
    out = XAnimController{};
    if (file.animationSets.empty()) return 0;
    auto sh = std::make_shared<XAnimShared>();
    sh->sets = file.animationSets;
    // The rate is a divisor in the period calculations, so zero or a negative value is replaced
    // here once for all of them.
    sh->ticksPerSecond = file.ticksPerSecond > 0.0 ? file.ticksPerSecond : 4800.0;
    sh->frameCount = uint32_t(file.frames.size());
    std::unordered_map<std::string, int> frameOfName;
    // Walking backwards lets the first frame with a name overwrite later ones, so animations drive
    // the same frame that XFileFindFrame would return.
    for (size_t f = file.frames.size(); f-- > 0;)
        frameOfName[file.frames[f].name] = int(f);
    for (const XAnimationSet& set : sh->sets) {
        std::vector<int> of(file.frames.size(), -1);
        // An animation of a frame the hierarchy lacks drives nothing; a later animation of
        // the same frame replaces an earlier one.
        for (size_t a = 0; a < set.animations.size(); ++a) {
            auto it = frameOfName.find(set.animations[a].frameName);
            if (it != frameOfName.end()) of[size_t(it->second)] = int(a);
        }
        sh->animationOfFrame.push_back(std::move(of));
    }
    // The rest pose is stored flat, 3, 4 and 3 floats per frame in frame order. Sampling indexes
    // it by frame number, so every frame needs an entry even if no set animates it.
    for (const XFrame& f : file.frames) {
        float s[3], q[4], t[3];
        XMatrixDecompose(f.transform, s, q, t);
        sh->restScale.insert(sh->restScale.end(), s, s + 3);
        sh->restRotation.insert(sh->restRotation.end(), q, q + 4);
        sh->restTranslation.insert(sh->restTranslation.end(), t, t + 3);
    }
    out.shared = sh;
    out.maxOutputs = sh->frameCount;
    out.maxSets = uint32_t(sh->sets.size());
    // At least one track must exist, because track 0 is set up unconditionally just below.
    out.maxTracks = maxTracks < 1 ? 1 : maxTracks;
    out.maxEvents = maxEvents;
    out.tracks.assign(out.maxTracks, XAnimTrack{});
    out.tracks[0].set = 0;
    out.tracks[0].enabled = true;
    return 1;
}

int XAnimClone(const XAnimController& src, uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks,
               uint32_t maxEvents, XAnimController& out) {
    if (!src.shared) return 0;
    XAnimController c;
    // Only the pointer is copied. The shared data is const, so clones can play independently while
    // reading the same sets.
    c.shared = src.shared;
    c.maxOutputs = maxOutputs ? maxOutputs : src.maxOutputs;
    c.maxSets = maxSets ? maxSets : src.maxSets;
    c.maxTracks = maxTracks ? maxTracks : src.maxTracks;
    c.maxEvents = maxEvents ? maxEvents : src.maxEvents;
    c.tracks = src.tracks;
    // A larger limit adds default tracks, which are disabled and have no set.
    c.tracks.resize(c.maxTracks);
    c.events = src.events;
    if (c.events.size() > c.maxEvents) c.events.resize(c.maxEvents);
    c.globalTime = src.globalTime;
    // The copy is built aside and moved in last, so out may be src itself.
    out = std::move(c);
    return 1;
}

uint32_t XAnimSetCount(const XAnimController& c) {
    return c.shared ? uint32_t(c.shared->sets.size()) : 0;
}

double XAnimSetPeriod(const XAnimController& c, int set) {
    if (!c.shared || set < 0 || size_t(set) >= c.shared->sets.size()) return 0.0;
    // A last key at tick 9600 with 4800 ticks per second gives 2 seconds.
    return c.shared->sets[size_t(set)].lastKeyTime / c.shared->ticksPerSecond;
}

const char* XAnimSetName(const XAnimController& c, int set) {
    if (!c.shared || set < 0 || size_t(set) >= c.shared->sets.size()) return nullptr;
    // The pointer belongs to the shared data and stays good while some controller still holds it.
    return c.shared->sets[size_t(set)].name.c_str();
}

int XAnimSetTrackSet(XAnimController& c, int track, int set) {
    if (!TrackOk(c, track) || set < 0 || uint32_t(set) >= XAnimSetCount(c)) return 0;
    // The track keeps its position, so the new set starts at the old local time unless the
    // position is set as well.
    c.tracks[size_t(track)].set = set;
    return 1;
}
int XAnimSetTrackEnable(XAnimController& c, int track, bool enable) {
    if (!TrackOk(c, track)) return 0;
    c.tracks[size_t(track)].enabled = enable;
    return 1;
}
int XAnimSetTrackWeight(XAnimController& c, int track, float weight) {
    if (!TrackOk(c, track)) return 0;
    // The weight is not clamped. A track whose weight is 0 or less keeps advancing but is left out
    // of the blend.
    c.tracks[size_t(track)].weight = weight;
    return 1;
}
int XAnimSetTrackSpeed(XAnimController& c, int track, float speed) {
    if (!TrackOk(c, track)) return 0;
    // A negative speed plays backwards; the sampling step folds negative positions into the
    // period.
    c.tracks[size_t(track)].speed = speed;
    return 1;
}
int XAnimSetTrackPosition(XAnimController& c, int track, double position) {
    if (!TrackOk(c, track)) return 0;
    c.tracks[size_t(track)].position = position;
    return 1;
}
int XAnimKeyTrackEnable(XAnimController& c, int track, bool enable, double start) {
    return AddEvent(c, track, XEV_ENABLE, enable ? 1.0f : 0.0f, start, 0.0);
}
int XAnimKeyTrackSpeed(XAnimController& c, int track, float speed, double start, double duration) {
    return AddEvent(c, track, XEV_SPEED, speed, start, duration);
}
int XAnimKeyTrackWeight(XAnimController& c, int track, float weight, double start, double duration) {
    return AddEvent(c, track, XEV_WEIGHT, weight, start, duration);
}
void XAnimUnkeyAllTrackEvents(XAnimController& c, int track) {
    // A ramp removed halfway leaves the track's speed or weight at the value it had reached.
    c.events.erase(std::remove_if(c.events.begin(), c.events.end(),
                                  [track](const XAnimEvent& e) { return e.track == track; }),
                   c.events.end());
}

void XAnimResetTime(XAnimController& c) {
    // Ramps already running shift too, so their elapsed time is unchanged: at global time 5 an
    // event at 7 moves to 2, and a ramp begun at 4 moves to -1.
    for (XAnimEvent& e : c.events)
        e.start -= c.globalTime;
    c.globalTime = 0.0;
}

void XAnimAdvanceTime(XAnimController& c, double dt, XMatrix* transforms) {
    if (!c.shared) return;
    // Time moves first, then events are applied, then tracks advance. An event that falls due
    // within the step therefore affects the track for the whole dt.
    c.globalTime += dt;
    // Due events, in the order they were keyed; a finished one is dropped.
    for (size_t i = 0; i < c.events.size();) {
        XAnimEvent& e = c.events[i];
        if (e.start > c.globalTime) {
            ++i;
            continue;
        }
        XAnimTrack& tr = c.tracks[size_t(e.track)];
        bool done = true;
        if (e.type == XEV_ENABLE) {
            tr.enabled = e.value != 0.0f;
        } else {
            float& field = e.type == XEV_SPEED ? tr.speed : tr.weight;
            // The starting value is taken when the ramp first becomes due, not when it was keyed,
            // so it picks up changes made in between.
            if (!e.begun) {
                e.from = field;
                e.begun = true;
            }
            // Progress counts from the keyed start, not from the first advance that sees it. A
            // weight ramp from 1 to 0 over 2 seconds stands at 0.75 half a second after its start.
            const double t = e.duration > 0.0 ? (c.globalTime - e.start) / e.duration : 1.0;
            if (t < 1.0) {
                field = e.from + (e.value - e.from) * float(t);
                done = false;
            } else {
                field = e.value;
            }
        }
        if (done)
            c.events.erase(c.events.begin() + long(i));
        else
            ++i;
    }
    for (XAnimTrack& tr : c.tracks)
        if (tr.enabled) tr.position += dt * tr.speed;
    // Without an output array the clock, events and tracks have still moved; only the pose is
    // skipped.
    if (!transforms) return;

    // Blending: every enabled track whose set animates a frame contributes its sampled
    // scale, rotation and translation with its weight, and the sum is divided by the sum
    // of those weights (rotations: weighted quaternion sum, sign-aligned, normalised).
    // So two tracks at weight 1 give the mean pose, and a cross-fade whose weights sum to
    // 1 is plain interpolation. A frame whose contributing weights sum to 0 keeps its
    // matrix, as does a frame no enabled track animates.
    const XAnimShared& sh = *c.shared;
    const uint32_t frames = std::min(sh.frameCount, c.maxOutputs);
    struct Sample {
        int track;
        double tick;
    };
    Sample active[64];
    int activeCount = 0;
    // At most 64 playing tracks are gathered, in track order; further ones do not reach the pose.
    for (size_t t = 0; t < c.tracks.size() && activeCount < 64; ++t) {
        const XAnimTrack& tr = c.tracks[t];
        if (!tr.enabled || tr.set < 0 || uint32_t(tr.set) >= c.maxSets) continue;
        const double period = sh.sets[size_t(tr.set)].lastKeyTime / sh.ticksPerSecond;
        double local = tr.position;
        if (period > 0.0) {
            // Only the local copy is folded, so the track's own position keeps running. With a
            // period of 2, position 5 samples at 1 and -0.5 at 1.5; exactly 2 wraps to 0.
            local = std::fmod(local, period);
            if (local < 0.0) local += period;
        } else {
            local = 0.0;
        }
        active[activeCount++] = {int(t), local * sh.ticksPerSecond};
    }
    for (uint32_t f = 0; f < frames; ++f) {
        float wsum = 0.0f, s[3] = {0, 0, 0}, q[4] = {0, 0, 0, 0}, p[3] = {0, 0, 0};
        float firstQ[4] = {0, 0, 0, 0};
        bool haveFirst = false;
        for (int a = 0; a < activeCount; ++a) {
            const XAnimTrack& tr = c.tracks[size_t(active[a].track)];
            const int anim = sh.animationOfFrame[size_t(tr.set)][f];
            // A track that does not animate this frame adds no weight either, so it does not pull
            // the frame towards its rest pose.
            if (anim < 0) continue;
            const XAnimation& an = sh.sets[size_t(tr.set)].animations[size_t(anim)];
            float ks[3], kq[4], kp[3];
            SampleVector(an.scale, active[a].tick, &sh.restScale[size_t(f) * 3], ks);
            SampleRotation(an.rotation, active[a].tick, &sh.restRotation[size_t(f) * 4], kq);
            SampleVector(an.position, active[a].tick, &sh.restTranslation[size_t(f) * 3], kp);
            const float w = tr.weight;
            if (w <= 0.0f) continue;
            if (!haveFirst) {
                memcpy(firstQ, kq, sizeof firstQ);
                haveFirst = true;
            }
            // Opposite signs of the same rotation would cancel in the sum, so each quaternion is
            // turned to the side of the first contributing one.
            const float dot = kq[0] * firstQ[0] + kq[1] * firstQ[1] + kq[2] * firstQ[2] + kq[3] * firstQ[3];
            const float sign = dot < 0.0f ? -1.0f : 1.0f;
            for (int k = 0; k < 3; ++k) {
                s[k] += w * ks[k];
                p[k] += w * kp[k];
            }
            for (int k = 0; k < 4; ++k)
                q[k] += sign * w * kq[k];
            wsum += w;
        }
        if (wsum <= 0.0f) continue;
        float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        // A sum of zero length has no direction to normalise, so the frame gets no rotation
        // instead of a division by zero.
        if (len <= 0.0f) {
            q[0] = 1.0f, q[1] = q[2] = q[3] = 0.0f;
            len = 1.0f;
        }
        for (float& v : q)
            v /= len;
        // The rotation is already unit length, so only scale and translation still need dividing
        // by the weight sum. Scales 2 and 6 at weights 1 and 3 sum to 20, and 20 / 4 gives 5.
        XMatrix m;
        XQuaternionToMatrix(q, m);
        // S x R x T: rows scaled, then the translation row.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                m.m[r * 4 + k] *= s[r] / wsum;
        for (int k = 0; k < 3; ++k)
            m.m[12 + k] = p[k] / wsum;
        transforms[f] = m;
    }
}
