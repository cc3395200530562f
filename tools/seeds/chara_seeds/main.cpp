// Writes small character definition files into the corpus folder of their fuzz target: one
// with every list empty, one with something in every list.
#include "tools/writers/chara_file_writer.h"
#include "tools/writers/file_bytes.h"

#include <cstdio>
#include <string>

namespace {
// Builds two character definitions in memory, has MakeCharaFile turn each into file content, and
// writes them to chara_file_fuzz below the folder given as the only argument. The exit code is 0
// when both writes succeed, 1 when either fails and 2 when the argument count is wrong.
TestChara Full() {
    TestChara c;
    SetCharaHead(&c, "Seed", "Model\\Seed.x", 1);
    SetCharaParts(&c, 2, 3);
    c.variants[0] = {"Own.dds", "Red.dds"};
    c.variants[6] = {"Gun.dds"};
    c.hitSpheres = {TestCharaHitSphere{"mune", 29, 1, {0, 4, 0}}};
    c.attachPoints = {TestCharaAttachPoint{1, {0, 1, 0}}, TestCharaAttachPoint{2, {0, -1, 0}}};
    TestCharaWeapon w;
    w.model = "Model\\Gun.x";
    w.animated = 1;
    c.weapons = {w, TestCharaWeapon{"Model\\Form.x"}};
    c.bits = {TestCharaBit{"bit01"}};
    c.voices = {TestCharaVoice{"Sound\\Vo_01.wav"}};
    c.expressions[0] = {{{1, 0}, {0, 0.2f}}};
    c.expressions[2] = {{}};
    return c;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: chara_seeds <corpus folder>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/chara_file_fuzz/";
    TestChara empty;
    SetCharaHead(&empty, "Empty", "Model\\Empty.x", 0);
    bool ok = WriteFileBytes(dir + "empty.chr", MakeCharaFile(empty));
    // The write stands before && ok, so a failed first file still lets this one be written.
    ok = WriteFileBytes(dir + "full.chr", MakeCharaFile(Full())) && ok;
    return ok ? 0 : 1;
}
