// One battle view drawn on the offscreen device: the sample stage, four sample fighters in a
// melee swing with their weapon trails (queued models and additive extras), their shadows,
// their overhead markers and the viewer's HUD; beside it, in the same run, the same frame
// without the fighters (stage only), and the difference per fighter.
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "bench/bench_battle.h"
#include "bench/bench_main.h"
#include "engine/data_packs.h"
#include "engine/frame_timer.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_state.h"
#include "fighter/chara_record.h"
#include "fighter/player_chara.h"
#include "modes/battle_reset.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/sys.h"
#include "shell/game.h"
#include "shell/index_files.h"
#include "shell/resource_catalogue.h"
#include "shell/resource_catalogue_table.h"
#include "shell/scene_draw.h"
#include "tests/support/offscreen_device.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_content/sample_builder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <epoxy/gl.h>
#include <memory>
#include <vector>

namespace {
// The catalogue's pictures a battle view draws from (atlases, shadow, traces, beam) and the
// stage wall model.
bool LoadViewPictures() {
    const CatalogueEntry* entries = GetCatalogueEntries();
    std::vector<CatalogueEntry> rows;
    for (size_t i = 0; i < GetCatalogueEntryCount(); ++i) {
        const CatalogueEntry& e = entries[i];
        const bool picture = e.kind == CAT_TEXTURE && (e.slot == 22 || e.slot == 23 || e.slot == 24 ||
                                                       e.slot == 30 || (e.slot >= 154 && e.slot <= 162));
        if (picture || (e.kind == CAT_MESH && e.slot == 0)) rows.push_back(e);
    }
    return LoadCatalogueRows(rows.data(), rows.size(), ~0u, GetPackFiles()) == 1;
}

struct BattleView {
    std::unique_ptr<TempFolder> folder;
    CStage* stage = nullptr;
    CChara* fighters[4] = {};
    CBattleCamera camera;
    uint8_t level = 0;
    bool ready = false;

    BattleView() {
        std::string reason;
        if (!StartOffscreenDevice() || !StartTestSound(FIRST_FREE_SOUND)) return;
        folder = std::make_unique<TempFolder>(true);
        if (!BuildSampleContent(folder->Path(), &reason) || !OpenDataPacks() || !LoadCharaUnity() ||
            !LoadStageUnity() || !LoadViewPictures() || !RestoreShaderState())
            return;
        level = GetShaderLevel();
        InitEffectList();
        InitShots();
        LoadStageResources = [](CStage* s, CPackFile* pack, uint16_t* t, uint16_t* m, uint16_t* e,
                                uint32_t shake) { return s->LoadResources(pack, t, m, e, shake); };
        ResetBattleResources();
        if (!LoadStage(0)) return;
        stage = GetStage(0);
        SetBattleStage(stage);
        SysSrand(1);
        FrameMs = 17;
        FrameSeconds = 0.017f;
        for (uint8_t i = 0; i < 4; ++i) {
            if (!LoadCharaResources(i)) return;
            CPlayerChara* f = new CPlayerChara();
            static_cast<CCharaRecord&>(*f) = *GetCharaRecord(i);
            f->ResetForBattle(1u << i, i, i);
            f->CreateAnimControllers();
            // Four fighters side by side in front of the viewer's camera, each in a combo swing.
            f->position.Set(-15.0f + 10.0f * float(i), -4, 20);
            f->state = CHARA_MELEE;
            f->trailOn = 1;
            f->SetMotion(f->motionTable[51], 1, 1);
            for (int k = 0; k < 12; ++k) {
                f->AdvanceAnimation(1.0f);
                f->UpdatePose();
            }
            f->SetActive(1);
            fighters[i] = f;
        }
        for (uint8_t i = 0; i < 4; ++i)
            fighters[i]->SetTarget(fighters[(i + 1) % 4]);
        camera.eye.Set(0, 4, -20);
        camera.lookAt.Set(0, 0, 20);
        camera.up.Set(0, 1, 0);
        camera.direction = camera.eye - camera.lookAt;
        ready = true;
    }
    ~BattleView() { EndBenchBattle(fighters, 4); }

    void Frame(bool withFighters) {
        BeginFrame();
        Set3DMode();
        SetProjection(60, -1.0f, 0.1f, 20000.0f, 0);
        SetupCamera(0, 1, &camera.eye, &camera.lookAt, &camera.up, 0);
        SetModelShaderConstants();
        stage->Draw(0, level);
        if (withFighters) {
            DrawFighterOverlays(fighters, 4);
            for (CChara* f : fighters)
                f->QueueDraw(&camera.eye, level);
            for (CChara* f : fighters)
                f->DrawShadow(stage);
        }
        FlushRenderQueue();
        if (withFighters) {
            SetBlendMode(BLEND_ALPHA);
            Set2DMode();
            const int32_t rect[4] = {0, 0, 640, 480};
            fighters[0]->DrawHud(stage, &camera, rect, fighters + 1, 3, 65.0f, 0);
        }
        GfxEndScene();
        glFinish();
    }
};

BattleView& View() {
    static BattleView view;
    return view;
}

using Clock = std::chrono::steady_clock;

// The frame with the fighters timed, the frame without them timed beside it in each
// iteration; the counters give the bare frame and each fighter's share of the difference.
void BM_FourFightersWithTrailsAndHud(benchmark::State& state) {
    BattleView& v = View();
    if (!v.ready) return state.SkipWithError("the sample battle view did not load");
    double bare = 0, full = 0;
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        v.Frame(true);
        const Clock::time_point b = Clock::now();
        state.PauseTiming();
        v.Frame(false);
        const Clock::time_point c = Clock::now();
        state.ResumeTiming();
        full += std::chrono::duration<double, std::micro>(b - a).count();
        bare += std::chrono::duration<double, std::micro>(c - b).count();
    }
    const double n = double(state.iterations());
    state.counters["bare_frame_us"] = bare / n;
    state.counters["per_fighter_us"] = (full - bare) / n / 4.0;
    state.counters["ratio_to_bare"] = bare > 0 ? full / bare : 0;
}
BENCHMARK(BM_FourFightersWithTrailsAndHud)->Unit(benchmark::kMicrosecond);

// The yardstick: the same frame with the stage alone.
void BM_FrameWithoutFighters(benchmark::State& state) {
    BattleView& v = View();
    if (!v.ready) return state.SkipWithError("the sample battle view did not load");
    for (auto _ : state)
        v.Frame(false);
}
BENCHMARK(BM_FrameWithoutFighters)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv) {
    return RunDrawingBenchmarks(argc, argv);
}
