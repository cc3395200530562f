// Writes seed inputs of the fighter network record fuzz target: pairs of state and delta
// records packed from fighters standing, moving, attacking and down.
#include "fighter/chara.h"
#include "tools/writers/file_bytes.h"

#include <cstdio>
#include <string>

namespace {
// Packs the fighter's state and delta records one after the other.
std::string Pair(CChara* f) {
    tag_KLDCHARANETSTATE s{};
    tag_KLDCHARANETDELTA d{};
    d.bytes[9] = 0xFF; // differs from every state: the delta is written
    f->PackNetState(&s, &d, nullptr, nullptr, nullptr, 0);
    return std::string(reinterpret_cast<const char*>(s.bytes), sizeof s.bytes) +
           std::string(reinterpret_cast<const char*>(d.bytes), sizeof d.bytes);
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: net_record_seeds <corpus folder>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/chara_net_record_fuzz/";
    CChara* f = new CChara();
    f->maxHp = 1000;
    f->ResetForBattle(1u << 2, 1, 0);
    std::string standing = Pair(f);
    f->position.Set(120.5f, -30, 8);
    f->facing.Set(-10, 271.5f, 0);
    f->motion = 3;
    f->motionTime = 0.4f;
    f->state = CHARA_BOOST_DASH;
    std::string moving = Pair(f);
    f->state = CHARA_MELEE;
    f->trailOn = 1;
    f->hitCount = 4;
    f->hp = 432.1f;
    moving += Pair(f);
    f->state = CHARA_DOWN;
    f->reactionType = 9;
    f->alpha = 0.5f;
    f->displayTime = 2;
    const std::string down = Pair(f);
    f->Destroy();
    bool ok = WriteFileBytes(dir + "standing.bin", standing);
    ok = WriteFileBytes(dir + "moving.bin", moving) && ok;
    ok = WriteFileBytes(dir + "down.bin", down) && ok;
    return ok ? 0 : 1;
}
