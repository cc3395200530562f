// The shell's services as the modes reach them.
#include "modes/mode_services.h"

namespace {
// Builds a table in which every entry is callable, so a mode can run with no shell behind it;
// ModeShell starts out with it, and a reset overwrites whatever was filled in.
CModeShellServices Defaults() {
    // The struct has no initialisers, so an entry left unset here would hold an indeterminate
    // pointer.
    CModeShellServices s;
    s.changeScene = [](uint8_t) { return 0; };
    s.openConfirmOverlay = [] {};
    s.updateConfirmOverlay = [] { return 0; };
    s.isConfirmOverlayOpen = [] { return 0u; };
    s.setChatEntryEnabled = [](uint32_t) {};
    s.showLoadingPicture = [] { return 1; };
    s.startLoadingScreen = [] { return 1; };
    s.endLoadingScreen = [] { return 2u; };
    s.waitLoadingScreen = [] {};
    s.enterLoadingLock = [] {};
    s.leaveLoadingLock = [] {};
    s.getDrawDue = [] { return 1u; };
    s.setModelShaderConstants = [] {};
    s.drawAfterimage = [](const TexelRect*, uint32_t) {};
    s.getShaderLevel = [] { return uint8_t(2); };
    // At 1 a layout unit equals one pixel.
    s.getLayoutScale = [] { return 1.0f; };
    s.turnMenuDecor = [](float) {};
    s.menuDecorMatrix = [](uint32_t, float) {
        CkldMatrix m;
        m.SetIdentity();
        return m;
    };
    s.drawWindowFrame = [](float, float, float, float, float, uint8_t) {};
    s.saveGameConfig = [] { return 1; };
    s.extractToUserFolder = [](uint8_t, const char*) { return 0; };
    return s;
}
} // namespace

// Initialisers in other source files may run earlier and find null entries.
CModeShellServices ModeShell = Defaults();

void ResetModeShellServices() {
    ModeShell = Defaults();
}
