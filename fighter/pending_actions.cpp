// Placeholders of melee, gauges and escape, skill slots and the dispatcher, shots and the
// normal attack, guard and charge, movement actions, the magic burst and bit states: starts
// refuse and handlers end at once until the real code replaces them. This file goes when it
// is empty.
#include "fighter/chara.h"

uint32_t CChara::StartMeleeAttack(uint8_t, uint32_t) {
    return 0;
}
uint32_t CChara::StartFixedMeleeAttack(uint32_t) {
    return 0;
}
uint32_t CChara::StartGuardCounter(CChara*) {
    return 0;
}
uint32_t CChara::UpdateMelee(CBattleCamera*) {
    return 1;
}
void CChara::ChainComboHit() {
    state = CHARA_FREE;
    request = REQUEST_NONE;
}

void CChara::UpdateStatus() {}
void CChara::UpdateGauges(uint32_t) {}
uint32_t CChara::StartEscape() {
    return 0;
}

uint32_t CChara::StartSkillA(uint8_t, uint8_t, uint32_t, uint32_t) {
    return 0;
}
uint32_t CChara::StartSkillB(uint8_t) {
    return 0;
}
uint32_t SkillDispatcher(CChara*, CBattleCamera*, CChara**, uint32_t) {
    return 1;
}
void EndSkill(CChara*) {}
uint32_t CChara::StartMagicWall() {
    return 0;
}

uint32_t CChara::StartShot(uint32_t) {
    return 0;
}
uint32_t CChara::UpdateShot() {
    return 1;
}
uint32_t CChara::StartNormalAttack() {
    return 0;
}
void CChara::UpdateNormalAttack() {}

uint32_t CChara::StartGuard(CBattleCamera*, uint32_t, float) {
    return 0;
}
uint32_t CChara::HoldGuard(float) {
    return 0;
}
uint32_t CChara::StartBoostGuard() {
    return 0;
}
uint32_t CChara::HoldBoostGuard() {
    return 0;
}
uint32_t CChara::ChargeMp() {
    return 0;
}

void CChara::MoveInDirection(CBattleCamera*, float, uint32_t, uint32_t) {}
uint32_t CChara::StartStep(float) {
    return 0;
}
uint32_t CChara::StartBoostDash(CBattleCamera*, float) {
    return 0;
}
uint32_t CChara::UpdateBoostDash(CBattleCamera*) {
    return 1;
}
uint32_t CChara::StartBanishMove(float) {
    return 0;
}
uint32_t UpdateFadeTimer(CChara*, CBattleCamera*, float) {
    return 1;
}
void CChara::BanishMoveTo(CChara*, float) {}

uint32_t CChara::MagicBurst() {
    return 1;
}
void CChara::ReleaseBind() {}
uint32_t CChara::SetBitState(const CkldVector3*, const CkldVector3*, CChara*, uint8_t, uint8_t, uint32_t) {
    return 0;
}
