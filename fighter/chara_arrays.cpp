// The fighter's own arrays, and the followers it detaches before they go.
#include "fighter/chara_arrays.h"
#include "battle/effect_instance.h"
#include "engine/graphics/resource_tables.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"

#include <new>

namespace {
// Builds and tears down the arrays a fighter owns, and cuts the ties that effects and sounds have
// to them. Allocation starts by freeing, so it can be repeated, but weaponCount must still match
// the old weapon instances at that moment. ReleaseFollowers compares raw pointers with the address
// ranges of the living arrays, so it has to run before they are freed: afterwards the array
// pointers are null and match nothing.
template <typename T> T* NewArray(uint32_t n) {
    return n ? new (std::nothrow) T[n]() : nullptr;
}

// Taking the pointer by reference lets it be nulled, so a second free does nothing and RangeOf
// sees an empty array.
template <typename T> void DeleteArray(T*& p) {
    delete[] p;
    p = nullptr;
}

struct Range {
    const void* begin;
    const void* end;
    // The end is one past the last byte. A null pointer never matches, and a range of two nulls
    // holds nothing.
    bool Holds(const void* p) const { return p && p >= begin && p < end; }
};

template <typename T> Range RangeOf(const T* p, uint32_t n) {
    // An array that was not allocated gives an empty range even when its count is not zero.
    return {p, p ? p + n : p};
}

// The fighter's memory: its record and every array a follower may point into.
struct FighterRanges {
    Range r[10];
    bool Holds(const void* p) const {
        for (const Range& x : r)
            if (x.Holds(p)) return true;
        return false;
    }
};

FighterRanges RangesOf(const CChara* f, bool record) {
    // Without the record this first range is empty, so an effect that follows the fighter's own
    // position field keeps following it.
    const Range self = record ? Range{f, reinterpret_cast<const uint8_t*>(f) + sizeof(CChara)} : Range{};
    return {{self, RangeOf(f->hitSphereCentres, f->hitSphereCount),
             RangeOf(f->prevHitSphereCentres, f->hitSphereCount),
             RangeOf(f->attachPointPositions, f->attachPointCount), RangeOf(f->bits, f->bitCount),
             RangeOf(f->afterimagePoints, CHARA_AFTERIMAGE_POINTS),
             RangeOf(f->trails[0].firstEdge, f->trailDefs[0].pointCount),
             RangeOf(f->trails[0].secondEdge, f->trailDefs[0].pointCount),
             RangeOf(f->trails[1].firstEdge, f->trailDefs[1].pointCount),
             RangeOf(f->trails[1].secondEdge, f->trailDefs[1].pointCount)}};
}
} // namespace

void AllocateFighterArrays(CChara* f) {
    FreeFighterArrays(f);
    // Zero would pass for a real instance in the >= 0 test of FreeFighterArrays, so rows without
    // one are set to -1.
    if ((f->weaponInstances = NewArray<int32_t>(f->weaponCount)))
        for (uint8_t i = 0; i < f->weaponCount; ++i)
            f->weaponInstances[i] = -1;
    f->attachPointPositions = NewArray<CkldVector3>(f->attachPointCount);
    for (int k = 0; k < CHARA_TRAILS; ++k) {
        f->trails[k].firstEdge = NewArray<CkldVector3>(f->trailDefs[k].pointCount);
        f->trails[k].secondEdge = NewArray<CkldVector3>(f->trailDefs[k].pointCount);
    }
    f->afterimagePoints = NewArray<CkldVector3>(CHARA_AFTERIMAGE_POINTS);
    f->bits = NewArray<CCharaBit>(f->bitCount);
    f->hitSphereCentres = NewArray<CkldVector3>(f->hitSphereCount);
    f->prevHitSphereCentres = NewArray<CkldVector3>(f->hitSphereCount);
}

void FreeFighterArrays(CChara* f) {
    DeleteArray(f->attachPointPositions);
    for (CCharaTrail& t : f->trails) {
        DeleteArray(t.firstEdge);
        DeleteArray(t.secondEdge);
    }
    DeleteArray(f->afterimagePoints);
    DeleteArray(f->bits);
    DeleteArray(f->hitSphereCentres);
    DeleteArray(f->prevHitSphereCentres);
    // The instances are given back while their numbers can still be read. The model id comes from
    // the weapon table, so without that table this step is skipped.
    if (f->weaponInstances && f->weapons)
        for (uint8_t i = 0; i < f->weaponCount; ++i)
            if (f->weapons[i].animated && f->weaponInstances[i] >= 0)
                SetSkinInstanceInUse(0, f->weaponInstances[i], f->weapons[i].modelId);
    DeleteArray(f->weaponInstances);
}

void ChooseColourVariants(CChara* f, bool elseZero) {
    static const uint8_t lists[] = {0, 3, 4, 5, 6};
    for (uint8_t k : lists) {
        // A list of 3 entries takes colour index 2 but not 3.
        if (f->textureVariantCounts[k] > f->colourIndex)
            f->textureVariant[k] = f->colourIndex;
        else if (elseZero)
            f->textureVariant[k] = 0;
    }
}

void StopLoopSoundCopy(CChara* f) {
    if (f->loopSoundId != CHARA_NO_SOUND && f->loopSoundCopy != CHARA_NO_COPY)
        StopSound(f->loopSoundId, f->loopSoundCopy, 1);
    f->loopSoundId = CHARA_NO_SOUND;
    f->loopSoundCopy = CHARA_NO_COPY;
}

void ReleaseAllEffectSlots(CChara* f) {
    for (uint32_t slot = 0; slot < EFFECT_SLOT_SKILL_FIRST + EFFECT_SLOT_SKILL_COUNT; ++slot) {
        CEffectHandle* h = f->GetEffectSlotHandle(uint8_t(slot));
        // A handle that no longer resolves to an effect is simply cleared.
        if (CEffectInstance* e = ResolveEffectHandle(*h)) e->Destroy();
        *h = CEffectHandle{};
    }
    // The array is null when the fighter has no bits or its allocation failed.
    if (!f->bits) return;
    for (uint8_t n = 0; n < f->bitCount; ++n) {
        if (CEffectInstance* e = ResolveEffectHandle(f->bits[n].effect)) e->Destroy();
        f->bits[n].effect = CEffectHandle{};
    }
}

void ReleaseFollowers(CChara* f, bool record) {
    const FighterRanges ranges = RangesOf(f, record);
    for (CEffectInstance* e = GetFirstEffect(); e && e->GetNext(); e = e->GetNext()) {
        // Position and direction are tested apart, since an effect may follow only one of them
        // here. The value is copied before the link is cut, while the pointer is still readable.
        if (ranges.Holds(e->followPosition)) {
            e->SetPosition(e->followPosition);
            e->SetFollowPosition(nullptr);
        }
        if (ranges.Holds(e->followDirection)) {
            e->SetDirection(e->followDirection);
            e->SetFollowDirection(nullptr);
        }
    }
    for (uint16_t id = 0; id < GetSoundCount(); ++id) {
        CSoundRecord* r = GetSoundRecord(id);
        if (!r) continue;
        for (size_t c = 0; c < r->copies.size(); ++c)
            if (r->copies[c] && ranges.Holds(r->copies[c]->trackedPosition)) {
                SetSound3D(id, uint8_t(c), r->copies[c]->trackedPosition, 0);
                StopSound(id, uint8_t(c), 1);
            }
    }
}
