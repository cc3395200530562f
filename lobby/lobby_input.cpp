// The lobby screens' view of the frame's input.
#include "lobby/lobby_input.h"

#include "engine/input/input.h"

// If player 0 has no input record, pressed stays at its default 0; the keyboard flags are read
// either way, since they don't depend on it.
CLobbyInput ReadLobbyInput() {
    CLobbyInput in;
    if (const CPlayerInput* player = GetPlayerInput(0)) in.pressed = player->pressed;
    in.enterPressed = IsKeyPressed(DIK_RETURN) || IsKeyPressed(DIK_NUMPADENTER);
    in.enterHeld = IsKeyDown(DIK_RETURN) || IsKeyDown(DIK_NUMPADENTER);
    in.shiftHeld = IsKeyDown(DIK_LSHIFT) || IsKeyDown(DIK_RSHIFT);
    in.f1Pressed = IsKeyPressed(DIK_F1);
    return in;
}
