// Millisecond clock, sleeps and the main-thread pump.
#include "platform/sys/sys.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace {
std::atomic<uint32_t (*)()> clockSource{nullptr};
void (*mainPump)() = nullptr;
// Taken during static initialisation, so it holds the thread that loaded the program.
const std::thread::id mainThreadId = std::this_thread::get_id();

// The monotonic clock does not jump when the system time is changed.
uint32_t RealMilliseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return uint32_t(ms);
}
} // namespace

uint32_t SysGetMilliseconds() {
    uint32_t (*source)() = clockSource.load();
    return source ? source() : RealMilliseconds();
}

void SysSetClockSource(uint32_t (*source)()) {
    clockSource.store(source);
}

bool SysIsMainThread() {
    return std::this_thread::get_id() == mainThreadId;
}

void SysSetMainThreadPump(void (*pump)()) {
    mainPump = pump;
}

void SysSleep(uint32_t ms) {
    if (mainPump && SysIsMainThread()) mainPump();
    // 1500 ms becomes 1 s and 500000000 ns.
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // An interrupted nanosleep writes the time left into ts, so the loop sleeps only the
    // remainder.
    while (nanosleep(&ts, &ts) != 0) {
    }
}
