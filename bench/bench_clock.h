// The calling thread's CPU time, for benchmarks whose figure must not count the time the
// machine gave to other programs (a busy machine stretches wall time, not a thread's CPU time).
#pragma once

#include <ctime>

inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
