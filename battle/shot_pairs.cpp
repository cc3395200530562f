// The pass over every pair of shots, with a broad phase: each shot's swept bounds (the box its
// sphere sweeps this frame, and for the walking figure its body spheres too) and its clash key;
// a sweep along x over the boxes marks, in a table of pair bits, the pairs whose boxes meet
// and whose keys may clash. Of those, the pairs whose spheres touch this frame (every pair of
// the walking figure's) reach the pair test, which is handed the keys. They are tested in the
// order of the walk over every pair, whose rules hold as they stand: a shot made by a test is
// met by the pairs still to come (unless the other shot of that test was the last in the list:
// the walk had read the list's end already), a destroyed shot meets nothing more, and a shot
// whose step a test changed is boxed again, its pair bits worked out anew where the box grew.
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "engine/graphics/resource_tables.h"
#include "engine/model/skin_mesh_record.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
const uint8_t Figure = 74;
const uint32_t FigureBodySpheres = 9;
const uint32_t None = 0xFFFFFFFFu;

struct Box {
    float lo[3], hi[3];
};

void Grow(Box* b, const CkldVector3& from, const CkldVector3& step, float radius) {
    const CkldVector3 to = from + step;
    const float r = std::fabs(radius);
    b->lo[0] = std::min(b->lo[0], std::min(from.x, to.x) - r);
    b->lo[1] = std::min(b->lo[1], std::min(from.y, to.y) - r);
    b->lo[2] = std::min(b->lo[2], std::min(from.z, to.z) - r);
    b->hi[0] = std::max(b->hi[0], std::max(from.x, to.x) + r);
    b->hi[1] = std::max(b->hi[1], std::max(from.y, to.y) + r);
    b->hi[2] = std::max(b->hi[2], std::max(from.z, to.z) + r);
}

// The box every sphere test of the shot lies in: its own sphere over its step, and for the
// walking figure each body sphere over the step (what its body test against a shot sweeps).
Box SweptBox(const CShot* s) {
    Box b = {{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    Grow(&b, s->position, s->step, s->param.radius);
    if (s->param.type == Figure && s->trail.points) {
        const CSkinMeshRecord* skin = GetSkin(1);
        if (skin && skin->hitSphereCount >= FigureBodySpheres)
            for (uint32_t j = 0; j < FigureBodySpheres; ++j)
                Grow(&b, s->trail.points[j], s->step, skin->hitSpheres[j].radius);
    }
    return b;
}

bool Finite(const Box& b) {
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(b.lo[k]) || !std::isfinite(b.hi[k])) return false;
    return true;
}

// An entry per shot: the shot (null once destroyed), what its box was made from, and the box
// and key kept apart (by coordinate) for the sweep's tight loops.
struct Entry {
    CShot* shot;
    CkldVector3 position, step; // no test moves a shot; its step is kept up by Rebox
    float radius;
    bool wide; // a box that is not finite meets every other
};

class PairPass {
  public:
    void Run(uint32_t destroy, ShotPairTest test);

  private:
    std::vector<Entry> entries; // by list position at the start, then in the order made
    std::vector<float> lo[3], hi[3];
    std::vector<ShotClashKey> keys;
    std::vector<uint64_t> bits;  // row a, bit b: the pair (a, b), a < b, may clash
    size_t rows = 0;             // entries the table holds
    size_t stride = 0;           // words a row
    std::vector<uint32_t> order; // the entries by lower x, for the sweep
    std::vector<float> open[5];  // the sweep's boxes still open: upper x, lower and upper y and z
    std::vector<uint32_t> openEntries;
    std::vector<uint32_t> meets; // the open boxes one box of the sweep meets
    float reach = 0.0f;          // the largest coordinate of any box
    float margin = 0.0f;         // what the sphere test's rounding may reach past a box

    void Add(CShot* s);
    void SetBox(uint32_t e, const Box& b);
    void Widen(size_t n);
    void Mark(uint32_t a, uint32_t b, bool on);
    void Sweep();
    void MarkAgainstAll(uint32_t e, uint32_t from);
    uint32_t NextLive(uint32_t after) const;
    uint32_t NextPair(uint32_t a, uint32_t after) const;
    void TakeNewShots(uint32_t from);
    void Rebox(uint32_t e, uint32_t from);
};

void PairPass::SetBox(uint32_t e, const Box& b) {
    for (int k = 0; k < 3; ++k) {
        lo[k][e] = b.lo[k];
        hi[k][e] = b.hi[k];
    }
    entries[e].wide = !Finite(b);
    if (entries[e].wide) return;
    for (int k = 0; k < 3; ++k)
        reach = std::max(reach, std::max(std::fabs(b.lo[k]), std::fabs(b.hi[k])));
    // The moving-sphere test's rounding grows with the distance between the centres, which
    // no pair exceeds 4 x reach; 1/128 of it is well past what float arithmetic can err by.
    margin = reach / 128.0f + 1.0f / 1024.0f;
}

void PairPass::Add(CShot* s) {
    entries.push_back(Entry{s, s->position, s->step, s->param.radius, false});
    for (int k = 0; k < 3; ++k) {
        lo[k].push_back(0.0f);
        hi[k].push_back(0.0f);
    }
    keys.push_back(GetShotClashKey(s));
    SetBox(uint32_t(entries.size() - 1), SweptBox(s));
}

// A table for n entries; the rows it had keep their bits.
void PairPass::Widen(size_t n) {
    const size_t words = (n + 63) / 64;
    std::vector<uint64_t> wider(n * words, 0);
    for (size_t r = 0; r < rows; ++r)
        std::copy_n(bits.begin() + long(r * stride), stride, wider.begin() + long(r * words));
    bits.swap(wider);
    rows = n;
    stride = words;
}

inline void PairPass::Mark(uint32_t a, uint32_t b, bool on) {
    if (a > b) std::swap(a, b);
    uint64_t& w = bits[size_t(a) * stride + b / 64];
    const uint32_t at = b % 64;
    w = (w & ~(uint64_t(1) << at)) | (uint64_t(on) << at);
}

// Every pair of the boxes at the start that meet and whose keys may clash: the boxes sorted by
// their lower x, each tested against the boxes before it that still reach it along x. Those are
// kept apart with their other coordinates; one that ends before a box starts is dropped, as it
// ends before every later box starts too.
void PairPass::Sweep() {
    order.clear();
    for (uint32_t e = 0; e < entries.size(); ++e)
        if (entries[e].wide)
            MarkAgainstAll(e, 0);
        else
            order.push_back(e);
    const float* lo0 = lo[0].data();
    std::sort(order.begin(), order.end(), [lo0](uint32_t x, uint32_t y) { return lo0[x] < lo0[y]; });
    const size_t n = order.size();
    for (int k = 0; k < 5; ++k)
        open[k].resize(n);
    openEntries.resize(n);
    float *oHi0 = open[0].data(), *oLo1 = open[1].data(), *oHi1 = open[2].data(), *oLo2 = open[3].data(),
          *oHi2 = open[4].data();
    uint32_t* oEntries = openEntries.data();
    meets.resize(n);
    uint32_t* meet = meets.data();
    const float m = margin;
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t e = order[i];
        const float eLo0 = lo[0][e] - m, eLo1 = lo[1][e] - m, eHi1 = hi[1][e] + m, eLo2 = lo[2][e] - m,
                    eHi2 = hi[2][e] + m;
        // The open boxes that meet this one gathered without a branch. Those that closed fail
        // every later box too; they are cleared out once they are a quarter of the list.
        size_t met = 0, open = 0;
        for (size_t j = 0; j < count; ++j) {
            const bool stays = oHi0[j] >= eLo0;
            meet[met] = oEntries[j];
            met += size_t(int(stays) & int(oLo1[j] <= eHi1) & int(oHi1[j] >= eLo1) & int(oLo2[j] <= eHi2) &
                          int(oHi2[j] >= eLo2));
            open += size_t(stays);
        }
        size_t kept = count;
        if (open * 4 < count * 3) {
            kept = 0;
            for (size_t j = 0; j < count; ++j) {
                oHi0[kept] = oHi0[j], oLo1[kept] = oLo1[j], oHi1[kept] = oHi1[j], oLo2[kept] = oLo2[j],
                oHi2[kept] = oHi2[j], oEntries[kept] = oEntries[j];
                kept += size_t(oHi0[j] >= eLo0);
            }
        }
        const ShotClashKey key = keys[e];
        for (size_t k = 0; k < met; ++k)
            Mark(e, meet[k], ShotKeysMayClash(key, keys[meet[k]]));
        oHi0[kept] = hi[0][e], oLo1[kept] = lo[1][e], oHi1[kept] = hi[1][e], oLo2[kept] = lo[2][e],
        oHi2[kept] = hi[2][e], oEntries[kept] = e;
        count = kept + 1;
    }
}

// The entry's pair bits against every other live entry from `from` on, from its box now
// (the pairs of the entries before `from` have all been tested). A box that is not finite
// meets every other; the bits of destroyed entries are never read again.
void PairPass::MarkAgainstAll(uint32_t e, uint32_t from) {
    const uint32_t n = uint32_t(entries.size());
    const bool wide = entries[e].wide;
    const float m = margin;
    const float eLo[3] = {lo[0][e] - m, lo[1][e] - m, lo[2][e] - m};
    const float eHi[3] = {hi[0][e] + m, hi[1][e] + m, hi[2][e] + m};
    const ShotClashKey key = keys[e];
    auto meets = [&](uint32_t f) __attribute__((always_inline)) {
        const int boxes = int(wide) | int(entries[f].wide) |
                          (int(lo[0][f] <= eHi[0]) & int(hi[0][f] >= eLo[0]) & int(lo[1][f] <= eHi[1]) &
                           int(hi[1][f] >= eLo[1]) & int(lo[2][f] <= eHi[2]) & int(hi[2][f] >= eLo[2]));
        return (boxes & int(entries[f].shot != nullptr) & int(ShotKeysMayClash(key, keys[f]))) != 0;
    };
    // The entries before e hold the pair in their own rows, at e's bit.
    for (uint32_t f = from; f < e; ++f)
        Mark(f, e, meets(f));
    // The entries after it, in e's row a word at a time.
    uint64_t* row = bits.data() + size_t(e) * stride;
    for (uint32_t first = std::max(from, e + 1); first < n;) {
        const uint32_t word = first / 64, last = std::min(n, (word + 1) * 64);
        uint64_t set = 0;
        for (uint32_t f = first; f < last; ++f)
            set |= uint64_t(meets(f)) << (f % 64);
        const uint64_t span =
            (~uint64_t(0) << (first % 64)) & (last % 64 ? ~(~uint64_t(0) << (last % 64)) : ~uint64_t(0));
        row[word] = (row[word] & ~span) | set;
        first = last;
    }
}

uint32_t PairPass::NextLive(uint32_t after) const {
    for (uint32_t s = after + 1; s < entries.size(); ++s)
        if (entries[s].shot) return s;
    return None;
}

// The first live entry after `after` that may clash with a.
uint32_t PairPass::NextPair(uint32_t a, uint32_t after) const {
    const uint64_t* row = bits.data() + size_t(a) * stride;
    for (uint32_t from = after + 1; from < entries.size();) {
        const uint32_t word = from / 64;
        const uint64_t w = row[word] & (~uint64_t(0) << (from % 64));
        if (!w) {
            from = (word + 1) * 64;
            continue;
        }
        const uint32_t b = word * 64 + uint32_t(__builtin_ctzll(w));
        if (b >= entries.size()) return None;
        if (entries[b].shot) return b;
        from = b + 1;
    }
    return None;
}

// Shots a test made were put at the list's end, after the last live shot known: they get
// entries and pair bits from `from` on.
void PairPass::TakeNewShots(uint32_t from) {
    uint32_t last = uint32_t(entries.size());
    while (last > 0 && !entries[last - 1].shot)
        --last;
    // Nothing made: the last shot known is still the list's last.
    CShot* known = last > 0 ? entries[last - 1].shot : GetShotListHead();
    if (GetShotListTail()->GetPrev() == known) return;
    for (CShot* s = known->next; s && s->next; s = s->next) {
        if (entries.size() == rows) Widen(rows * 2);
        Add(s);
        MarkAgainstAll(uint32_t(entries.size() - 1), from);
    }
}

// The entry's box again when a test changed its step or radius. A box that only shrank keeps
// its pair bits (a pair marked that no longer meets is tested and found apart); one that grew
// gets them anew from `from` on.
void PairPass::Rebox(uint32_t e, uint32_t from) {
    Entry& en = entries[e];
    const CShot* s = en.shot;
    if (s->step.x == en.step.x && s->step.y == en.step.y && s->step.z == en.step.z &&
        s->param.radius == en.radius)
        return;
    en.step = s->step;
    en.radius = s->param.radius;
    // A test changes no key field but the radius (a network client's broken shot loses it).
    keys[e] = GetShotClashKey(s);
    const Box b = SweptBox(s);
    bool inside = !en.wide && Finite(b);
    for (int k = 0; k < 3 && inside; ++k)
        inside = b.lo[k] >= lo[k][e] && b.hi[k] <= hi[k][e];
    SetBox(e, b);
    if (!inside) MarkAgainstAll(e, from);
}

void PairPass::Run(uint32_t destroy, ShotPairTest test) {
    CShot* head = GetShotListHead();
    if (!head) return;
    entries.clear();
    keys.clear();
    for (int k = 0; k < 3; ++k) {
        lo[k].clear();
        hi[k].clear();
    }
    reach = 0.0f;
    margin = 1.0f / 1024.0f;
    for (CShot* s = head->next; s && s->next; s = s->next)
        Add(s);
    if (entries.size() < 2) return;
    rows = stride = 0;
    bits.clear();
    Widen((entries.size() / 64 + 2) * 64);
    Sweep();
    for (uint32_t a = 0; a != None;) {
        uint32_t nextA = NextLive(a);
        for (uint32_t b = NextPair(a, a); b != None; b = NextPair(a, b)) {
            const uint32_t afterB = NextLive(b);
            // Spheres that do not touch this frame make the test answer 0 and change nothing
            // (but the walking figure's, which tests its body): it is passed over.
            const Entry &ea = entries[a], &eb = entries[b];
            if (!((keys[a].kind | keys[b].kind) & CLASH_KEY_FIGURE) &&
                !SpheresTouch(ea.position, ea.radius, ea.step, eb.position, eb.radius, eb.step, nullptr))
                continue;
            const uint32_t r = test(ea.shot, eb.shot, keys[a], keys[b], destroy);
            if (r & CLASH_OTHER_DESTROYED) {
                entries[b].shot = nullptr;
                if (b == nextA) nextA = afterB;
            }
            if (r & CLASH_THIS_DESTROYED) entries[a].shot = nullptr;
            TakeNewShots(a);
            if (entries[a].shot) Rebox(a, a);
            if (entries[b].shot) Rebox(b, a);
            // The walk had read the end of the list after the last shot: nothing made now is met.
            if ((r & CLASH_THIS_DESTROYED) || afterB == None) break;
        }
        a = nextA;
    }
}

PairPass Pass;

} // namespace

void HitShotPairs(uint32_t destroy, ShotPairTest test) {
    if (test) Pass.Run(destroy, test);
}

void HitShotsOnShots(uint32_t destroy) {
    HitShotPairs(destroy, ClashShotsWithKeys);
}
