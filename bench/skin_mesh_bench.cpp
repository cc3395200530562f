// Skinned models through the engine record: a 50,000-triangle model loaded from each
// encoding, and three 60-bone models posed and skinned on the CPU every frame.
#include "engine/model/skin_mesh_record.h"
#include "tools/writers/xfile_writer.h"

#include <benchmark/benchmark.h>

namespace {

// Times two costs of a generated skinned model: loading it, and posing and skinning it on the CPU.
// The model is encoded to bytes once, before the timed loop, and SkinLoadBytes fills a record from
// them. The second benchmark loads three records up front, then on each pass advances their time,
// updates their pose and skins their containers. The texture source here answers each request with
// nullptr, so the loads get no textures from it.
const CModelTextureSource kNoTextures{[](const void*, const char*) -> GfxTexture* { return nullptr; },
                                      nullptr};

// Any value other than 0 or 1 gives the compressed form, which wraps the binary encoding and not
// the text one.
std::vector<uint8_t> Encode(const XFileData& model, int encoding) {
    if (encoding == 0) return XWriteText(model);
    if (encoding == 1) return XWriteBinary(model);
    return XCompress(XWriteBinary(model));
}

void BM_SkinLoad50kTriangles(benchmark::State& state) {
    const std::vector<uint8_t> bytes = Encode(XGridModel(50000, 60), int(state.range(0)));
    for (auto _ : state) {
        // Declared inside the loop so that each pass loads into a fresh record; destroying it is
        // timed too.
        CSkinMeshRecord r;
        SkinLoadBytes(&r, bytes.data(), bytes.size(), "bench", kNoTextures);
        benchmark::DoNotOptimize(r.bones);
    }
    state.SetLabel(state.range(0) == 0 ? "text" : state.range(0) == 1 ? "binary" : "compressed");
}
BENCHMARK(BM_SkinLoad50kTriangles)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PoseAndSkinThree60BoneModels(benchmark::State& state) {
    const std::vector<uint8_t> bytes = XWriteBinary(XGridModel(uint32_t(state.range(0)), 60));
    CSkinMeshRecord models[3];
    for (CSkinMeshRecord& r : models)
        SkinLoadBytes(&r, bytes.data(), bytes.size(), "bench", kNoTextures);
    CkldMatrix world;
    world.SetIdentity();
    for (auto _ : state) {
        for (CSkinMeshRecord& r : models) {
            r.AdvanceTime(0, 1.0 / 60.0);
            r.UpdateInstancePose(&world, 0);
            for (uint32_t c = 0; c < r.meshContainerCount; ++c)
                SkinContainerCpu(r.meshContainers[c]);
        }
        benchmark::DoNotOptimize(models[2].meshContainers[0]->skinnedPositions->data());
    }
    state.SetLabel(std::to_string(state.range(0)) + " triangles each");
}
BENCHMARK(BM_PoseAndSkinThree60BoneModels)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
