// Threads, recursive critical sections and events.
#include "platform/sys/sys.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Heap-allocated handle that joining or detaching frees, so it must not be used after either.
struct SysThread {
    std::thread thread;
};

SysThread* SysStartThread(void (*fn)(void*), void* arg) {
    SysThread* t = new SysThread;
    // std::thread reports failure by throwing; catching it here means callers only test for null.
    try {
        t->thread = std::thread([fn, arg] { fn(arg); });
    } catch (...) {
        // Out of threads: the caller sees null and drops what needed the thread.
        delete t;
        return nullptr;
    }
    return t;
}

void SysJoinThread(SysThread* t) {
    if (!t) return;
    // Destroying a std::thread that is still joinable ends the program, so the join must come
    // before the delete.
    if (t->thread.joinable()) t->thread.join();
    delete t;
}

void SysDetachThread(SysThread* t) {
    if (!t) return;
    if (t->thread.joinable()) t->thread.detach();
    delete t;
}

struct SysCriticalSection {
    std::recursive_mutex mutex;
};

SysCriticalSection* SysCreateCriticalSection() {
    return new SysCriticalSection;
}
void SysDeleteCriticalSection(SysCriticalSection* cs) {
    delete cs;
}
void SysEnterCriticalSection(SysCriticalSection* cs) {
    cs->mutex.lock();
}
void SysLeaveCriticalSection(SysCriticalSection* cs) {
    cs->mutex.unlock();
}

// All events share one lock and one condition, so a wait on several events
// sees any of them being set.
namespace {
std::mutex eventMutex;
std::condition_variable eventCond;
} // namespace

struct SysEvent {
    bool manualReset;
    // Read and written under eventMutex.
    bool signalled;
};

SysEvent* SysCreateEvent(bool manualReset, bool initialState) {
    return new SysEvent{manualReset, initialState};
}

void SysDeleteEvent(SysEvent* ev) {
    // The lock keeps the delete out of another thread's scan of the flags. No wait on this event
    // may still be in progress, as a waiter reads the flag again when it wakes.
    std::lock_guard<std::mutex> lock(eventMutex);
    delete ev;
}

void SysSetEvent(SysEvent* ev) {
    {
        std::lock_guard<std::mutex> lock(eventMutex);
        ev->signalled = true;
    }
    // The shared condition cannot tell who waits for which event, so all waiters wake and scan
    // their own events. For an auto-reset event the first to get the lock clears the flag and the
    // others sleep again.
    eventCond.notify_all();
}

void SysResetEvent(SysEvent* ev) {
    std::lock_guard<std::mutex> lock(eventMutex);
    ev->signalled = false;
}

int SysWaitAnyEvent(SysEvent* const* events, int count, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(eventMutex);
    // Fixed once, so wake-ups meant for other events do not lengthen the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Flags are tested before sleeping, so an event set earlier is not missed. The lowest
        // signalled index wins and only that event is cleared; the others stay set for a later
        // call.
        for (int i = 0; i < count; ++i) {
            if (events[i]->signalled) {
                if (!events[i]->manualReset) events[i]->signalled = false;
                return i;
            }
        }
        if (timeoutMs == SYS_INFINITE) {
            eventCond.wait(lock);
        } else if (eventCond.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look: an event set right at the deadline still counts.
            for (int i = 0; i < count; ++i) {
                if (events[i]->signalled) {
                    if (!events[i]->manualReset) events[i]->signalled = false;
                    return i;
                }
            }
            return SYS_WAIT_TIMEOUT;
        }
    }
}

int SysWaitEvent(SysEvent* ev, uint32_t timeoutMs) {
    return SysWaitAnyEvent(&ev, 1, timeoutMs) == 0 ? 0 : SYS_WAIT_TIMEOUT;
}
