// A human player's fighter: a fighter driven by one player's pad.
#pragma once

#include "fighter/chara.h"

struct CPlayerInput;

struct CPlayerChara : CChara {
    uint8_t padIndex; // the player whose input record is read when none is passed; below 16

    CPlayerChara() : padIndex(0) {}
    void SetPad(uint8_t pad) { padIndex = pad; }
    uint8_t GetPad() const { return padIndex; }

    // One frame of the player's fighter (input null: the pad's own record).
    void Update(CPlayerInput* input, CBattleCamera* camera, CChara** fighters, uint8_t count);
    void ReadPlayerCommand(CPlayerInput* input, CBattleCamera* camera, CChara** fighters, uint8_t count);
    // 1 when the frame's pad input is used up, 0 when movement may follow.
    uint32_t HandleSkillButtons(CPlayerInput* input, CBattleCamera* camera);
    void ReadMoveCommand(CPlayerInput* input, CBattleCamera* camera);
    uint32_t ReadTriggerCommands(CPlayerInput* input);
    void SelectTarget(CPlayerInput* input, CBattleCamera* camera, CChara** fighters, uint8_t count,
                      uint32_t force);
    void ReadSkillStateCommands(CPlayerInput* input, CBattleCamera* camera, CChara** fighters, uint8_t count);
    void SteerPadSkill(CPlayerInput* input);
    uint32_t IsSkillButtonFree(CPlayerInput* input, uint8_t slot);
};
