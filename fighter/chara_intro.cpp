// The intro pose before a fight: the intro weapon in hand at its time, and the aura raised once.
#include "fighter/chara.h"
#include "fighter/chara_aura.h"

namespace {
// Form 4 takes its intro weapon this early.
const float kEarlyWeaponTime = 0.05f;

void RaiseAuraOnce(CChara* f) {
    if (f->introEffect == -1 || f->GetEffectSlot(2) || f->GetEffectSlot(3)) return;
    SpawnAura(f, &f->facing, 1);
}
} // namespace

void CChara::UpdateIntroPose(float t) {
    if (t < 0) {
        weapon = introWeapon;
        SetWeaponAnimation(0, 1);
        RaiseAuraOnce(this);
    } else if (t >= introWeaponTime) {
        if (startWeapon != introWeapon && weapon != introWeapon) SwitchWeapon(introWeapon);
        RaiseAuraOnce(this);
    } else if (formId == 4 && t >= kEarlyWeaponTime) {
        SwitchWeapon(introWeapon);
    }
}
