// SIGINT and SIGTERM ask the game to quit: the window pump turns the flag into the quit message.
#include "platform/sys/sys.h"

#include <csignal>

namespace {
volatile sig_atomic_t quitSignalled = 0;
void OnQuitSignal(int) {
    quitSignalled = 1;
}
} // namespace

void SysInstallQuitSignals() {
    struct sigaction sa = {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool SysQuitSignalled() {
    return quitSignalled != 0;
}
