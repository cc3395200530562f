// The loading lock and the loader word it guards.
#include "shell/loading_lock.h"
#include "engine/graphics/device.h"
#include "platform/sys.h"

namespace {
SysCriticalSection* LoadingLock = nullptr;
uint32_t LoaderState = 0;
// How many times this thread holds the lock.
thread_local uint32_t HeldDepth = 0;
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
    ++HeldDepth;
}

void LeaveLoadingLock() {
    // The graphics device goes with the lock: a loading screen's thread may take it next.
    ReleaseDeviceThread();
    if (!LoadingLock || HeldDepth == 0) return;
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
