// The loading lock and the loader word it guards.
#include "shell/loading_lock.h"
#include "engine/graphics/device.h"
#include "platform/sys/sys.h"

namespace {
SysCriticalSection* LoadingLock = nullptr;
uint32_t LoaderState = 0;
// How many times this thread holds the lock.
thread_local uint32_t HeldDepth = 0;
void (*Observer)(int entered) = nullptr;
} // namespace

void CreateLoadingLock() {
    if (!LoadingLock) LoadingLock = SysCreateCriticalSection();
}

void DeleteLoadingLock() {
    SysDeleteCriticalSection(LoadingLock);
    LoadingLock = nullptr;
}

void EnterLoadingLock() {
    if (!LoadingLock) return;
    SysEnterCriticalSection(LoadingLock);
    if (HeldDepth++ == 0 && Observer) Observer(1);
}

void LeaveLoadingLock() {
    if (!LoadingLock || HeldDepth == 0) return;
    if (HeldDepth == 1) {
        if (Observer) Observer(0);
        // The graphics device goes with the lock: a loading screen's thread may take it next.
        // Inner levels keep it, so a step that reads the loader word keeps its device.
        ReleaseDeviceThread();
    }
    --HeldDepth;
    SysLeaveCriticalSection(LoadingLock);
}

void LeaveLoadingLockFully() {
    while (HeldDepth > 0)
        LeaveLoadingLock();
}

void SetLoaderState(uint32_t state) {
    EnterLoadingLock();
    LoaderState = state;
    LeaveLoadingLock();
}

uint32_t GetLoaderState() {
    EnterLoadingLock();
    uint32_t state = LoaderState;
    LeaveLoadingLock();
    return state;
}

void SetLoadingLockObserver(void (*observer)(int entered)) {
    Observer = observer;
}
