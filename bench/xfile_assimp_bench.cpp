// The .x reader against a widely used model-import library as the yardstick: the same bytes of
// six real files (tests/data/x: text, binary and MSZip-compressed cubes, a textured and a
// vertex-coloured cube, a large skinned text model) parsed by each, the library with no
// post-processing. Each iteration times one parse by each; "ratio" is the library's time over
// ours (above 1: ours is faster).
#include "platform/formats/xfile.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {
const char* const Files[] = {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x",
                             "test.x",           "kwxport_test_cubewithvcolors.x", "anim_test.x"};

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            bytes.insert(bytes.end(), buf, buf + n);
        fclose(f);
    }
    return bytes;
}

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_ParseAgainstYardstick(benchmark::State& state) {
    const char* name = Files[state.range(0)];
    const std::vector<uint8_t> bytes = ReadBytes(std::string(QZV_XFILES_DIR) + "/" + name);
    state.SetLabel(name);
    if (bytes.empty()) {
        state.SkipWithError("the file cannot be read");
        return;
    }
    Assimp::Importer importer;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        XFileData file;
        const int read = XFileRead(bytes.data(), bytes.size(), file, nullptr);
        ours += Since(t0);
        auto t1 = std::chrono::steady_clock::now();
        const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "x");
        theirs += Since(t1);
        if (!read || !scene) {
            state.SkipWithError("a reader refused the file");
            break;
        }
        benchmark::DoNotOptimize(file.meshes.data());
        benchmark::DoNotOptimize(scene->mNumMeshes);
        importer.FreeScene();
    }
    state.counters["bytes"] = double(bytes.size());
    state.counters["ours_us"] = ours * 1e6 / double(state.iterations());
    state.counters["yardstick_us"] = theirs * 1e6 / double(state.iterations());
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
}
BENCHMARK(BM_ParseAgainstYardstick)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
