// Holds a critical section for one scope.
#pragma once

#include "platform/sys/sys.h"

// Enters the section at construction and leaves it at scope end, early returns included; null
// locks nothing.
struct NetLockHeld {
    SysCriticalSection* cs;
    explicit NetLockHeld(SysCriticalSection* c) : cs(c) {
        if (cs) SysEnterCriticalSection(cs);
    }
    ~NetLockHeld() {
        if (cs) SysLeaveCriticalSection(cs);
    }
    // A copy would leave the section twice.
    NetLockHeld(const NetLockHeld&) = delete;
    NetLockHeld& operator=(const NetLockHeld&) = delete;
};
