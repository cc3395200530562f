// The game's window procedure.
#include "platform/window.h"
#include "shell/config.h"
#include "shell/game.h"
#include "shell/game_services.h"

intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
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
    case WMSG_CHAR:
    case WMSG_IME_STARTCOMPOSITION:
    case WMSG_IME_COMPOSITION:
    case WMSG_IME_NOTIFY:
        // Typed text only reaches the chat entry line of the network scene.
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
