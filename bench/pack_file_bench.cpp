// Pack lookups over a large directory, and whole-entry reads against one plain read.
#include "engine/pack_file.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
constexpr int kEntries = 10000;
constexpr uint32_t kBigEntry = 32u << 20;

std::string EntryName(int i) {
    char name[64];
    // Five padded digits give the entries names of equal length, from Entry_00000 to Entry_09999.
    snprintf(name, sizeof(name), "Texture\\Bench\\Entry_%05d.dds", i);
    return name;
}

// The folder is declared before the packs, so it is made first and destroyed last, after the packs
// whose files lie in it.
struct BenchPacks {
    TempFolder dir;
    CPackFile many, big;
    BenchPacks() {
        std::vector<TestPackEntry> entries;
        for (int i = 0; i < kEntries; ++i)
            entries.push_back({EntryName(i), "0123456789abcdef"});
        WriteTestPack(dir.File("many.gdp"), entries);
        WriteTestPack(dir.File("big.gdp"), {{"Sound\\Big.ogg", std::string(kBigEntry, 'b')}});
        many.Open(dir.File("many.gdp").c_str());
        big.Open(dir.File("big.gdp").c_str());
    }
};

// Both packs are written and opened on the first call, which each benchmark makes before its timed
// loop.
BenchPacks& Packs() {
    static BenchPacks packs;
    return packs;
}

// The same bytes with one open, seek, read and close, as a lower bound for ReadEntry.
uint8_t* PlainRead(const char* path, uint32_t offset, uint32_t size) {
    // Returns a malloc'd buffer that the caller frees, or null if the file does not open.
    FILE* f = fopen(path, "rb");
    if (!f) return nullptr;
    uint8_t* buf = static_cast<uint8_t*>(malloc(size));
    fseek(f, long(offset), SEEK_SET);
    if (buf && fread(buf, 1, size, f) != size) buf[0] = 0;
    fclose(f);
    return buf;
}
} // namespace

static void BM_FindEntry(benchmark::State& state) {
    CPackFile& pack = Packs().many;
    // Formatted before the loop so that only the lookup is timed.
    const std::string name = EntryName(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(pack.FindEntry(name.c_str()));
}
// The first, middle and last entries written (0, 5000 and 9999) show whether the cost depends on
// an entry's place.
BENCHMARK(BM_FindEntry)->Arg(0)->Arg(kEntries / 2)->Arg(kEntries - 1);

static void BM_FindEntryMissing(benchmark::State& state) {
    CPackFile& pack = Packs().many;
    // Shares its folder and the start of its name with the real entries, but ends in letters where
    // they have digits.
    for (auto _ : state)
        benchmark::DoNotOptimize(pack.FindEntry("Texture\\Bench\\Entry_absent.dds"));
}
BENCHMARK(BM_FindEntryMissing);

static void BM_ReadEntry32MiB(benchmark::State& state) {
    CPackFile& pack = Packs().big;
    const tag_KLDPACKENTRY* e = pack.FindEntry("Sound\\Big.ogg");
    const std::string path = pack.path;
    double entrySeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        uint8_t* a = pack.ReadEntry(e);
        auto t1 = std::chrono::steady_clock::now();
        // Offset and size come from the directory entry, so both reads cover the same span of the
        // pack.
        uint8_t* b = PlainRead(path.c_str(), e->offset, e->size);
        auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        // Freed after t2, so the ratio leaves out the cost of freeing, though the benchmark's own
        // iteration time includes it.
        free(a);
        free(b);
        entrySeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // Each iteration reads the entry twice, once each way: 2 * 32 MiB = 64 MiB.
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kBigEntry);
    // ReadEntry's time over the plain read's: 1.0 means no cost beyond reading the bytes.
    state.counters["ratio"] = plainSeconds > 0 ? entrySeconds / plainSeconds : 0;
}
BENCHMARK(BM_ReadEntry32MiB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
