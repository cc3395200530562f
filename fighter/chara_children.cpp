// Child fighters: summoned and partner figures that fight beside their owner. Each is a whole
// fighter of another character record, carrying its owner's fighter bit, team and colour, kept
// in one of the owner's two child slots, updated, drawn and destroyed by its owner.
#include "battle/effect_instance.h"
#include "fighter/chara.h"
#include "fighter/net_senders.h"

#include <new>

namespace {
const uint8_t kAuraSlots[3] = {2, 3, 4};
const uint8_t kAuraRotationCode = 21;
const uint16_t kFormChangeEffect = 163;

// The effects a child form appears and disappears with; the form change's effect (163) turns
// with the fighter, the others show unturned.
struct ChildEffects {
    uint8_t form;
    uint16_t spawn, removal;
};
const ChildEffects ChildEffectTable[] = {
    {15, kFormChangeEffect, 437},
    {22, kFormChangeEffect, 441},
    {23, kFormChangeEffect, 444},
    {24, 437, 437},
    {25, 441, 441},
    {26, 444, 444},
};

uint16_t ChildEffect(uint8_t form, bool removal) {
    for (const ChildEffects& e : ChildEffectTable)
        if (e.form == form) return removal ? e.removal : e.spawn;
    return kFormChangeEffect;
}

// The appearance or disappearance effect at a place, sent with the owner's index.
void ShowChildEffect(CChara* owner, const CkldVector3* at, uint16_t effect, const CkldVector3* facing) {
    owner->SpawnEffect(at, effect == kFormChangeEffect ? facing : nullptr, 1, effect, 0, 0.0f, ATTACH_NONE,
                       ATTACH_NONE, EFFECT_SLOT_NONE, 1);
}

// The child's aura in slots 2 to 4 at the given place, its copies started apart where they
// follow the same point.
void SpawnAura(CChara* child, const CkldVector3* facing) {
    const uint8_t* codes = child->introEffectAttach;
    const uint16_t effect = uint16_t(child->introEffect);
    child->SpawnEffect(&child->position, facing, 0, effect, 1, 0.0f, codes[0], kAuraRotationCode,
                       kAuraSlots[0], 0);
    child->SpawnEffect(&child->position, facing, 0, effect, 1, codes[1] == codes[0] ? -0.17f : 0.0f, codes[1],
                       kAuraRotationCode, kAuraSlots[1], 0);
    if (codes[2] != ATTACH_NONE)
        child->SpawnEffect(&child->position, facing, 0, effect, 1, codes[2] == codes[0] ? -0.34f : 0.0f,
                           codes[2], kAuraRotationCode, kAuraSlots[2], 0);
}
} // namespace

CChara* CChara::SpawnChildChara(const CCharaRecord* record, const CkldVector3* at, uint8_t slot,
                                uint32_t withEffect) {
    // A slot past the two (a peer's message may name any) is refused.
    if (!record || slot >= CHARA_CHILD_SLOTS) return nullptr;
    CChara* child = new (std::nothrow) CChara();
    if (!child) return nullptr;
    // A child already in the slot would be lost: it goes first, without a message.
    if (CChara* earlier = children[slot]) {
        children[slot] = nullptr;
        earlier->Destroy();
    }
    const CkldVector3 place = at ? *at : position;
    static_cast<CCharaRecord&>(*child) = *record;
    child->ResetForBattle(fighterBit, team, colourIndex);
    child->position = place;
    child->facing = facing;
    child->CreateAnimControllers();
    child->SetMotion(child->motionTable[MOTION_NEUTRAL], 1, 1);
    SpawnAura(child, &facing);
    child->weapon = child->introWeapon;
    child->state = CHARA_PROTECTED_SKILL;
    child->target = this;
    children[slot] = child;
    if (withEffect) {
        ShowChildEffect(this, &place, ChildEffect(record->formId, false), &facing);
        SendSpawnPartner(this, record->formId, &place, slot);
    }
    return child;
}

void CChara::RemoveChildren(uint32_t withEffects, uint32_t send) {
    for (uint8_t slot = 0; slot < CHARA_CHILD_SLOTS; ++slot) {
        CChara* child = children[slot];
        if (!child) continue;
        if (withEffects) {
            for (uint8_t aura : kAuraSlots) {
                CEffectHandle* h = child->GetEffectSlotHandle(aura);
                if (CEffectInstance* e = ResolveEffectHandle(*h)) e->Destroy();
                *h = CEffectHandle{};
            }
            if (send) {
                ShowChildEffect(this, &child->position, ChildEffect(child->formId, true), &child->facing);
                SendRemoveChildFighters(this);
            }
        }
        children[slot] = nullptr;
        child->Destroy();
    }
}

void UpdateChildFighters(CChara* owner) {
    if (!owner) return;
    for (CChara* child : owner->children) {
        if (!child) continue;
        child->UpdateAnimRate();
        child->UpdateGauges(0);
        child->UpdateAimVector();
        child->UpdateAimBoneAngle();
        child->UpdatePose();
    }
}
