/*
 * Poses hit spheres and walks the live shot and effect lists for the shot tests. Both lists end in
 * a node that has no next and is not itself counted, so the walks stop there; the shot walks also
 * begin after the head. A missing head gives an empty result.
 */
#include "tests/support/shot_kit.h"
#include "battle/effect_instance.h"
#include "battle/effect_table.h"
#include "fighter/chara.h"
#include "platform/sys/sys.h"

void PoseFighter(CChara* f) {
    if (!f->hitSphereCentres) return;
    for (uint8_t i = 0; i < f->hitSphereCount; ++i) {
        // Sphere 1 is fixed at 4 units; the others go by index, so 0, 2 and 3 sit at 0.5, 2.5 and
        // 3.5.
        const float up = i == 1 ? 4.0f : 0.5f + float(i);
        f->hitSphereCentres[i] = f->position + V(0, up, 0);
        if (f->prevHitSphereCentres) f->prevHitSphereCentres[i] = f->hitSphereCentres[i];
    }
}

void HitEveryShotPair(uint32_t destroy, ShotPairTest test) {
    CShot* head = GetShotListHead();
    if (!head) return;
    CShot* a = head->next;
    while (a && a->next) {
        CShot* nextA = a->next;
        for (CShot* b = a->next; b && b->next;) {
            // Read before the test, which may destroy b.
            CShot* nextB = b->next;
            const uint32_t r = test(a, b, GetShotClashKey(a), GetShotClashKey(b), destroy);
            // With shots A, B, C and B destroyed by A, the outer walk must go on from C. This
            // comes before the break, so it also holds when both shots are destroyed.
            if ((r & CLASH_OTHER_DESTROYED) && b == nextA) nextA = nextB;
            if (r & CLASH_THIS_DESTROYED) break;
            b = nextB;
        }
        a = nextA;
    }
}

std::vector<CShot*> LiveShots() {
    std::vector<CShot*> out;
    if (CShot* head = GetShotListHead())
        for (CShot* s = head->next; s && s->next; s = s->next)
            out.push_back(s);
    return out;
}

std::vector<CShot*> LiveShotsOfType(uint8_t type) {
    std::vector<CShot*> out;
    for (CShot* s : LiveShots())
        if (s->GetType() == type) out.push_back(s);
    return out;
}

uint16_t EffectNumberOf(const CEffectInstance* e) {
    if (!e) return 0xFFFF;
    for (uint16_t n = 0; n < GetEffectTableCount(); ++n) {
        const CEffectDefinition* d = GetEffectDefinition(n);
        // Matched by the address of the definition's data, not by its contents.
        if (d && &d->data == e->definition) return n;
    }
    return 0xFFFF;
}

uint32_t CountEffectsOf(uint16_t n) {
    uint32_t count = 0;
    for (CEffectInstance* e = GetFirstEffect(); e && e->GetNext(); e = e->GetNext())
        count += EffectNumberOf(e) == n;
    return count;
}

CkldVector3 V(float x, float y, float z) {
    return CkldVector3::Make(x, y, z);
}
