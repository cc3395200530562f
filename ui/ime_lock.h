// The text field's lock held for one operation (the lock is recursive).
#pragma once

#include "platform/sys/sys.h"

struct CImeFieldLock {
    SysCriticalSection* cs;
    explicit CImeFieldLock(SysCriticalSection* c, bool take = true) : cs(take ? c : nullptr) {
        if (cs) SysEnterCriticalSection(cs);
    }
    ~CImeFieldLock() {
        if (cs) SysLeaveCriticalSection(cs);
    }
    CImeFieldLock(const CImeFieldLock&) = delete;
    CImeFieldLock& operator=(const CImeFieldLock&) = delete;
};
