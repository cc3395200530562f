// The computer opponent's cost: one battle frame of three computer fighters (levels 2 to 4)
// against one player fighter on a sample stage, their decisions and actions, their movement,
// shots and contact. Beside it, as the yardstick, the same frame with all four fighters only
// stepping their states, gauges and animation, which is what the computer's work adds to.
#include "battle/com_chara.h"
#include "battle/shot_hits.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "bench/bench_battle.h"
#include "engine/frame_timer.h"
#include "fighter/chara_record.h"
#include "fighter/player_chara.h"
#include "platform/sys/sys.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {
const uint8_t kFighters = 4;
const uint32_t kReplaceFrames = 600; // the fighters are put back on their start points this often

struct ComBattle {
    std::unique_ptr<TempFolder> folder;
    CStage* stage = nullptr;
    CChara* fighters[kFighters] = {};
    bool computer[kFighters] = {};
    CBattleCamera cameras[kFighters];
    bool ready = false;

    ComBattle() {
        if (!StartBenchBattle(folder)) return;
        if (!LoadStage(0) || !(stage = GetStage(0))) return;
        SetBattleStage(stage);
        // The player in slot 0 (team 0), the computers of levels 2, 3 and 4 against it (team 1).
        for (uint8_t i = 0; i < kFighters; ++i) {
            if (!LoadCharaResources(i)) return;
            CChara* f = i == 0 ? static_cast<CChara*>(new CPlayerChara()) : new CComChara();
            static_cast<CCharaRecord&>(*f) = *GetCharaRecord(i);
            f->ResetForBattle(1u << i, i == 0 ? 0 : 1, i);
            f->CreateAnimControllers();
            f->SetMotion(f->motionTable[0], 1, 1);
            f->SetActive(1);
            fighters[i] = f;
            computer[i] = i != 0;
            if (i != 0) {
                static_cast<CComChara*>(f)->InitLevel(i + 1u, 0, 5, 1, 1, 0, 0, 0);
                static_cast<CComChara*>(f)->ChoosePersonality();
            }
        }
        Replace();
        SysSrand(1);
        FrameMs = 17;
        FrameSeconds = 0.017f;
        ready = true;
    }
    ~ComBattle() { EndBenchBattle(fighters, kFighters); }

    void Replace() {
        for (uint8_t i = 0; i < kFighters; ++i) {
            CChara* f = fighters[i];
            f->SetPosition(stage->GetStartPosition(i));
            f->hp = f->maxHp;
            f->mp = 100;
            f->state = CHARA_FREE;
            f->request = REQUEST_NONE;
        }
        fighters[0]->SetTarget(fighters[1]);
    }

    // One battle frame; with `decide` the computers run their own update, without it every
    // fighter only steps its state, gauges and animation.
    void Frame(bool decide) {
        UpdateShots();
        CChara* player = fighters[0];
        for (uint8_t i = 0; i < kFighters; ++i) {
            CChara* f = fighters[i];
            if (decide && computer[i]) {
                static_cast<CComChara*>(f)->Update(&player, 1, stage);
                continue;
            }
            f->RunState(&cameras[i], fighters, kFighters);
            f->UpdateStatus();
            f->UpdateAnimRate();
        }
        for (uint8_t i = 0; i < kFighters; ++i) {
            CChara* others[kFighters - 1];
            uint8_t n = 0;
            for (uint8_t j = 0; j < kFighters; ++j)
                if (j != i) others[n++] = fighters[j];
            fighters[i]->ApplyMovement(others, n, stage);
        }
        HitShotsOnShots(1);
        for (uint8_t i = 0; i < kFighters; ++i) {
            HitShotsOnChara(fighters[i]);
            for (uint8_t j = uint8_t(i + 1); j < kFighters; ++j)
                fighters[i]->ResolveContact(fighters[j]);
            fighters[i]->PushOutOfStage(stage);
            fighters[i]->UpdateBattleCamera(&cameras[i], stage);
        }
        HitShotsOnStage(stage);
    }
};

ComBattle& Battle() {
    static ComBattle battle;
    return battle;
}

void Run(benchmark::State& state, bool decide) {
    ComBattle& b = Battle();
    if (!b.ready) return state.SkipWithError("the sample battle did not load");
    uint32_t frame = 0, busy = 0;
    for (auto _ : state) {
        if (++frame % kReplaceFrames == 0) b.Replace();
        b.Frame(decide);
        for (uint8_t i = 1; i < kFighters; ++i)
            busy += b.fighters[i]->IsBusy();
    }
    state.counters["computer frames busy"] = benchmark::Counter(double(busy) / (3.0 * frame));
}

void BM_ThreeComputersAgainstAPlayerOneFrame(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(BM_ThreeComputersAgainstAPlayerOneFrame)->Unit(benchmark::kMicrosecond);

// The yardstick: the same frame without the computers' decisions and actions.
void BM_FourFightersSteppingOnlyOneFrame(benchmark::State& state) {
    Run(state, false);
}
BENCHMARK(BM_FourFightersSteppingOnlyOneFrame)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
