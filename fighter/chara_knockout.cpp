// The end of a fighter's battle: put down at once by a mode's rule, and the winning or losing
// pose when the battle is decided (a transformation undone first).
#include "fighter/chara.h"

namespace {
const uint16_t kFormEndEffect = 163, kBurstFormEndEffect = 152;
const uint8_t kBaseForm = 2, kTimedRoutine = 22;
struct FormUndo {
    uint8_t form;     // the form a fighter ends the battle in ...
    uint8_t revertTo; // ... changes back into this record
};
const FormUndo kFormUndos[] = {{20, 13}};
const uint8_t kBurstOnlyForm = 18;
const uint8_t kWinVoice = 15, kLoseVoice = 16;

void SpawnFormEnd(CChara* f, uint16_t effect, const CkldVector3* direction) {
    f->SpawnEffect(&f->position, direction, 1, effect, 0, 0.0f, ATTACH_NONE, ATTACH_NONE, EFFECT_SLOT_NONE,
                   1);
}

// A timed transformation (or routine 22's) reverts to the base form.
bool UndoTimedForm(CChara* f) {
    const bool timedSkill = (f->state == CHARA_SKILL || f->state == CHARA_PROTECTED_SKILL) &&
                            f->skillId == kTimedRoutine && f->formId != kBaseForm;
    if (!(f->formTimer > 0) && !timedSkill) return false;
    SpawnFormEnd(f, kFormEndEffect, &f->facing);
    f->ChangeForm(GetFormRecord(kBaseForm), 1, 0);
    f->formTimer = 0;
    return true;
}
} // namespace

void CChara::KnockDown() {
    ReleaseBind();
    SetMotion(motionTable[MOTION_NEUTRAL], 0, 0);
    state = CHARA_DOWN;
    hp = 0;
    request = REQUEST_NONE;
    forcedDown = 1;
    EndSkill(this);
}

uint32_t CChara::UpdateKnockout(uint8_t winningTeam) {
    const bool up = state != CHARA_DOWN && hp > 0;
    if (!up && !forcedDown) {
        UndoTimedForm(this);
        return 0;
    }
    if (state == CHARA_KNOCKED_OUT) return 0;
    if (!UndoTimedForm(this)) {
        bool undone = false;
        for (const FormUndo& u : kFormUndos)
            if (formId == u.form && !undone) {
                SpawnFormEnd(this, kFormEndEffect, &facing);
                ChangeForm(GetFormRecord(u.revertTo), 1, 0);
                undone = true;
            }
        if (!undone && formId == kBurstOnlyForm) {
            burst = 0;
            SpawnFormEnd(this, kBurstFormEndEffect, nullptr);
        }
    }
    stateTimer = 0;
    phaseTimer = 0;
    ReleaseBind();
    EndSkill(this);
    state = CHARA_KNOCKED_OUT;
    request = REQUEST_NONE;
    const bool won = team == winningTeam;
    SetMotion(motionTable[won ? MOTION_WIN : MOTION_LOSE], 0, 1);
    PlayVoice(won ? kWinVoice : kLoseVoice);
    return 1;
}
