// The game's window procedure.
#include "lobby/lobby_client.h"
#include "net/net_battle_mode.h"
#include "net/net_scene.h"
#include "net/text_entry_line.h"
#include "platform/window/window.h"
#include "shell/config_store.h"
#include "shell/game.h"
#include "shell/game_services.h"
#include "shell/scene_switch.h"
#include "ui/ime_input.h"

namespace {
// Editing keys of the text entry line; Enter goes to the network scene's state.
void EditEntryLine(CTextEntryLine* line, uintptr_t key) {
    switch (key) {
    case VKEY_BACK:
        line->DeleteBack();
        break;
    case VKEY_DELETE:
        line->DeleteForward();
        break;
    case VKEY_LEFT:
        line->MoveCursor(-1);
        break;
    case VKEY_RIGHT:
        line->MoveCursor(1);
        break;
    case VKEY_RETURN:
        NetSceneEnterKey(&GameNetMode);
        break;
    default:
        break;
    }
}
} // namespace

intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The lobby's text field, while it is active, takes the typing and the input method first.
    if (CImeInput* field = LobbyTextField())
        if (field->HandleWindowMessage(AppWindow.windowHandle, message, wParam, lParam)) return 0;
    switch (message) {
    case WMSG_DESTROY:
        WindowPostQuitMessage(0);
        return 0;
    case WMSG_ACTIVATE: {
        uint8_t active = uint8_t(wParam & 0xFF);
        AppWindow.SetActive(active);
        if (GetConfig()->RunInactive) {
            if (active)
                GameServices.ApplyVolumes();
            else
                GameServices.SetAllSoundVolumes(-10000);
        } else {
            if (active)
                GameServices.ResumeAllSounds();
            else
                GameServices.PauseAllSounds();
        }
        return 0;
    }
    case WMSG_KEYDOWN:
        // Only keys 8 to 46, and only while the entry line takes typing; the rest are dropped.
        if (wParam >= VKEY_BACK && wParam <= VKEY_DELETE)
            if (CTextEntryLine* line = GetChatInput()) EditEntryLine(line, wParam);
        return 0;
    case WMSG_CHAR:
        if (CTextEntryLine* line = GetChatInput()) line->InsertChar(uint8_t(wParam));
        return 0;
    case WMSG_IME_COMPOSITION:
        // The entry line reads the composition's parts the message names.
        if (CTextEntryLine* line = GetChatInput()) line->InsertImeResult(uint32_t(lParam));
        return 0;
    case WMSG_IME_STARTCOMPOSITION:
    case WMSG_IME_NOTIFY:
        return 0;
    case WMSG_SYSKEYUP:
        if (wParam == VKEY_MENU) return 0;
        return WindowDefProc(message, wParam, lParam);
    case WMSG_USER + 12:
        RestoreShaderState();
        return 0;
    default:
        return WindowDefProc(message, wParam, lParam);
    }
}
