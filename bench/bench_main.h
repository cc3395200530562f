// The main of the benchmarks that draw: the software renderer draws on the calling thread, so
// their figures are the CPU's (and not the share of the machine its worker threads got).
#pragma once

#include <benchmark/benchmark.h>
#include <cstdlib>

inline int RunDrawingBenchmarks(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "0", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
