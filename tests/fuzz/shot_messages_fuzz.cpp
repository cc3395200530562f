// A host's shot messages as a client receives them, decoded and applied to the client's copies,
// each followed by a frame of the shots against each other (a client's pass), the fighters and
// the stage: whatever the bytes, nothing crashes, overruns or hangs. Each record is a kind byte
// (18 create, 19 launch, 20 destroy by its low two bits) and that kind's payload.
#include "battle/effect_instance.h"
#include "battle/shot_effects.h"
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "battle/shot_peer.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "net/net_event_messages.h"
#include "net/net_messages.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/shot_kit.h"

#include <cstddef>
#include <cstdint>

namespace {
struct World {
    FighterKit kit;
    CChara* fighters[4] = {};
    World() {
        kit.Load(FighterKit::Chara());
        InitShots();
        for (uint8_t i = 0; i < 4; ++i)
            fighters[i] = kit.Fighter(1u << i, i % 2, 0);
    }
    void Reset() {
        for (uint8_t i = 0; i < 4; ++i) {
            CChara* f = fighters[i];
            f->position.Set(float(i) * 40.0f - 60.0f, 0, float(i % 2) * 50.0f);
            f->hp = f->maxHp;
            f->state = CHARA_FREE;
            f->owner = nullptr;
            f->displacement = CkldVector3();
            PoseFighter(f);
        }
    }
};

void Frame(World& w) {
    FrameMs = 17;
    FrameSeconds = 0.017f;
    UpdateShots();
    HitShotsOnShots(0);
    for (CChara* f : w.fighters) {
        HitTestBeamsOnChara(f);
        HitShotsOnChara(f);
        f->displacement = CkldVector3();
        ApplyShotForces(f);
    }
    HitShotsOnStage(nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    World* w = &world;
    if (size > 2048) return 0;
    w->Reset();
    size_t at = 0;
    for (uint32_t messages = 0; at < size && messages < 64; ++messages) {
        const uint8_t kind = data[at++] & 3;
        if (kind == 0 || kind == 3) {
            NetShotCreateEvent m{};
            if (size - at < 32) break;
            if (DecodeNetShotCreateEvent(data + at, 32, &m))
                CreatePeerShot(m.position, m.direction, m.strength, m.type, m.owner, m.target, m.serial,
                               w->fighters, 4);
            at += 32;
        } else {
            uint16_t serial = 0;
            if (size - at < 2) break;
            const uint32_t netKind = kind == 1 ? NET_MSG_SHOT_SECOND_PHASE : NET_MSG_SHOT_DESTROY;
            if (DecodeNetShotSerial(netKind, data + at, 2, &serial)) {
                if (kind == 1)
                    LaunchPeerShot(serial);
                else
                    DestroyPeerShot(serial);
            }
            at += 2;
        }
        Frame(*w);
    }
    ClearShots();
    KillAllEffects();
    return 0;
}
