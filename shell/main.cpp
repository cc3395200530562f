// The program entry.
#include "platform/sys/sys.h"
#include "shell/game.h"

// Quit signals are installed before WinMain runs; its result is the exit code.
int main(int, char**) {
    SysInstallQuitSignals();
    return WinMain(nullptr, nullptr, "", 1);
}
