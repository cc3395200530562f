// Writes small stage files and effect definition files of every version into the corpus folders
// of their fuzz targets.
#include "tools/writers/efc_writer.h"
#include "tools/writers/file_bytes.h"
#include "tools/writers/stage_writer.h"

#include <cstdio>
#include <string>

namespace {
TestStage ObjectStage() {
    TestStage s;
    s.model = "Stage\\arena.x";
    s.collision = "Stage\\arena_hit.x";
    s.collisionFlag = 1;
    for (uint8_t kind = 0; kind < 5; ++kind) {
        TestStageObject o;
        o.file = "Stage\\object" + std::to_string(kind);
        o.kind = kind;
        o.rate = 0.5f;
        s.objects.push_back(o);
    }
    return s;
}

// The stage fuzz target reads the bytes after a stage file as its collision mesh: a u16
// vertex count, x, y, z floats, u16 corners. A floor and one wall.
std::string CollisionTail() {
    const float corners[][3] = {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}, {20, 40, -50}, {20, 40, 50}};
    const uint16_t faces[] = {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2};
    std::string out;
    auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    const uint16_t count = 6;
    put(&count, 2);
    put(corners, sizeof(corners));
    put(faces, sizeof(faces));
    return out;
}

TestEfc Effect(float version) {
    TestEfc f;
    f.version = version;
    TestEfcEmitter quad;
    quad.file = "Effect\\spark.dds";
    quad.flags = 0x08;
    quad.particleFlag = 1;
    quad.particleCount = 4;
    quad.frameListFlag = 1;
    quad.frames = {0, 0, 32, 32, 32, 0, 64, 32};
    TestEfcKey k0, k1;
    k1.time = 1;
    quad.keys = {k0, k1};
    TestEfcEmitter ribbon;
    ribbon.flags = 0x80;
    ribbon.segments = 6;
    ribbon.ribbonCount = 2;
    ribbon.pathMode = 2;
    ribbon.pathEnd[2] = 20;
    TestEfcEmitter mesh;
    mesh.kind = 1;
    mesh.file = "Effect\\ring.x";
    mesh.keys = {k0};
    f.emitters = {quad, ribbon, mesh};
    TestEfcSound s;
    s.file = "Effect\\hit.wav";
    s.playFlags = 1;
    s.stop = 1;
    f.sounds = {s};
    return f;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: world_seeds <corpus folder>\n");
        return 2;
    }
    std::string dir = std::string(argv[1]) + "/";
    bool ok = WriteFileBytes(dir + "stage_file_fuzz/empty.stg", MakeStage(TestStage{}));
    ok = WriteFileBytes(dir + "stage_file_fuzz/objects.stg", MakeStage(ObjectStage())) && ok;
    ok = WriteFileBytes(dir + "stage_file_fuzz/collision.stg", MakeStage(ObjectStage()) + CollisionTail()) && ok;
    for (float v : {1.02f, 1.05f, 1.07f, 1.08f, 1.09f}) {
        char name[64];
        snprintf(name, sizeof(name), "efc_file_fuzz/v%.2f.efc", double(v));
        ok = WriteFileBytes(dir + name, MakeEfc(Effect(v))) && ok;
    }
    return ok ? 0 : 1;
}
