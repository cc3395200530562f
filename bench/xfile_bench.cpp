// Loading a 50,000-triangle skinned model from each .x encoding, and posing and skinning
// three 60-bone models per frame on the CPU.
#include "platform/formats/xfile.h"
#include "platform/formats/xfile_anim.h"
#include "platform/formats/xfile_mesh.h"
#include "tools/writers/xfile_writer.h"

#include <benchmark/benchmark.h>

namespace {

// Times two workloads on generated grid models: turning an encoded file into a skinned mesh, and
// animating three models for one frame. The load benchmark takes its bytes from a cache filled on
// first use, so generating and encoding the model stays outside the timed loop. The pose benchmark
// builds its models once, then each iteration moves every model through animation, frame
// hierarchy, bone matrices and skinning, in that order, since each stage reads what the one before
// it wrote.
const std::vector<uint8_t>& Encoded(int encoding) {
    static std::vector<uint8_t> files[3];
    if (files[encoding].empty()) {
        const XFileData model = XGridModel(50000, 60);
        if (encoding == 0) files[0] = XWriteText(model);
        if (encoding == 1) files[1] = XWriteBinary(model);
        if (encoding == 2) files[2] = XCompress(XWriteBinary(model));
    }
    return files[encoding];
}

void BM_LoadSkinnedModel(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Encoded(int(state.range(0)));
    for (auto _ : state) {
        // Fresh objects in each iteration make the allocation of their storage part of the
        // measured load time.
        XFileData file;
        XFileRead(bytes.data(), bytes.size(), file, nullptr);
        XMesh mesh;
        XMeshBuild(file.meshes[0], nullptr, mesh, nullptr);
        XMeshAttributeSort(mesh);
        XSkinInfo skin;
        XSkinInfoBuild(file.meshes[0], mesh, skin);
        benchmark::DoNotOptimize(skin.bones.data());
    }
    state.SetLabel(state.range(0) == 0 ? "text" : state.range(0) == 1 ? "binary" : "compressed");
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_LoadSkinnedModel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

struct Posed {
    XFileData file;
    XMesh mesh;
    XSkinInfo skin;
    XAnimController controller;
    // transforms holds each frame relative to its parent, combined the same frames relative to the
    // root, and bones the final matrix per bone; the first two are indexed by frame, the last by
    // bone.
    std::vector<XMatrix> transforms, combined, bones;
    std::vector<int> boneFrame;
    std::vector<float> positions, normals;
};

void PoseAndSkin(Posed& p, double dt) {
    XAnimAdvanceTime(p.controller, dt, p.transforms.data());
    for (size_t f = 0; f < p.file.frames.size(); ++f) {
        const int parent = p.file.frames[f].parent;
        // The parent's combined matrix must already be this tick's, so parents have to come before
        // their children in file.frames; a later parent would supply the previous tick's matrix.
        p.combined[f] =
            parent < 0 ? p.transforms[f] : XMatrixMultiply(p.transforms[f], p.combined[size_t(parent)]);
    }
    for (size_t b = 0; b < p.skin.bones.size(); ++b)
        p.bones[b] = XMatrixMultiply(p.skin.bones[b].offset, p.combined[size_t(p.boneFrame[b])]);
    XSkinUpdate(p.skin, p.bones.data(), p.mesh, p.positions.data(), p.normals.data());
}

void BM_PoseAndSkinThreeModels(benchmark::State& state) {
    std::vector<Posed> models(3);
    for (Posed& p : models) {
        p.file = XGridModel(4000, 60);
        XMeshBuild(p.file.meshes[0], nullptr, p.mesh, nullptr);
        XSkinInfoBuild(p.file.meshes[0], p.mesh, p.skin);
        XAnimCreate(p.file, p.controller);
        for (const XFrame& f : p.file.frames)
            p.transforms.push_back(f.transform);
        p.combined = p.transforms;
        p.bones.resize(p.skin.bones.size());
        // Names are resolved to frame indices once here, which keeps string lookups out of the
        // timed loop.
        for (const XSkinBone& b : p.skin.bones)
            p.boneFrame.push_back(XFileFindFrame(p.file, b.name.c_str()));
        p.positions.resize(p.mesh.positions.size());
        p.normals.resize(p.mesh.normals.size());
    }
    for (auto _ : state) {
        for (Posed& p : models)
            PoseAndSkin(p, 1.0 / 60.0);
        benchmark::DoNotOptimize(models[2].positions.data());
    }
}
BENCHMARK(BM_PoseAndSkinThreeModels)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
