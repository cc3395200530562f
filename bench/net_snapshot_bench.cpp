// A four-player network battle on loopback (a host and three clients, four sample fighters on
// a sample stage): the bytes each client receives and sends per second of battle at 60 drawn
// frames, beside what the snapshot schedule gives (106 of every 120 frames sent, 133 bytes
// with the header; one 16-byte pad datagram per drawn frame), and the CPU time of the host's
// snapshot pass with the sends, beside its packing of the same four fighters alone.
#include "bench/bench_battle.h"
#include "engine/frame_timer.h"
#include "fighter/battle_camera.h"
#include "fighter/chara_record.h"
#include "fighter/player_chara.h"
#include "net/net_battle.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_senders.h"
#include "net/net_lock.h"
#include "net/net_mode_handlers.h"
#include "net/net_snapshots.h"
#include "platform/sys/sys.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_mode_fixture.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

namespace {
constexpr uint32_t FRAMES = 120, SENT_OF_120 = 106, SNAPSHOT_BYTES = 133, PAD_BYTES = 16, CLIENTS = 3;
constexpr double kSeconds = FRAMES / 60.0;

// Bytes that arrive at each session, header included (counted on the receive threads).
std::atomic<uint64_t> Received[CLIENTS + 1];
CNetSession* Sessions[CLIENTS + 1];

int32_t CountingHandler(CNetPeer* sender, const uint8_t* payload, int32_t kind, int32_t size) {
    for (uint32_t i = 0; i <= CLIENTS; ++i)
        if (sender && sender->session == Sessions[i] && kind != 0) Received[i] += uint64_t(size + 4);
    return OnNetworkMessage(sender, payload, kind, size);
}

struct NetBattleBench {
    std::unique_ptr<TempFolder> folder;
    CChara* fighters[NET_SLOTS] = {};
    NetModePeer host;
    std::unique_ptr<NetModePeer> clients[CLIENTS];
    bool ready = false;

    NetBattleBench() {
        if (!StartBenchBattle(folder) || !LoadStage(0)) return;
        NetStage = GetStage(0);
        SetBattleStage(NetStage);
        for (uint8_t i = 0; i < NET_SLOTS; ++i) {
            CPlayerChara* f = NewBenchFighter(i, NetStage);
            if (!f) return;
            fighters[i] = f;
            NetCameras[i] = CBattleCamera{};
            NetCameras[i].eye = *NetStage->GetStartPosition(i);
        }
        FrameMs = 17;
        FrameSeconds = 0.017f;
        const uint16_t port = PickNetPort();
        if (!port || !host.Host("127.0.0.1", port, "alice")) return;
        NetModePeer* joining[CLIENTS];
        for (uint32_t n = 0; n < CLIENTS; ++n) {
            clients[n] = std::make_unique<NetModePeer>();
            joining[n] = clients[n].get();
        }
        if (!JoinInOrder(host, port, joining, CLIENTS)) return;
        Sessions[0] = &host.session;
        host.session.SetHandler(CountingHandler);
        for (uint32_t n = 0; n < CLIENTS; ++n) {
            Sessions[n + 1] = &clients[n]->session;
            clients[n]->session.SetHandler(CountingHandler);
            SetNetModeState(&clients[n]->mode, NET_STATE_BATTLE, 0);
        }
        SetNetModeState(&host.mode, NET_STATE_BATTLE, 0);
        NetLockHeld held(host.mode.tableLock);
        for (uint8_t i = 0; i < NET_SLOTS; ++i)
            host.mode.fighters[i] = fighters[i];
        host.mode.battleTime = 1000; // the clock stands: only kind 8 in battle
        host.mode.sentTime = 1000;
        ready = true;
    }
    ~NetBattleBench() {
        for (auto& c : clients)
            if (c) c->Stop();
        host.Stop();
        {
            NetLockHeld held(host.mode.tableLock);
            for (CChara*& f : host.mode.fighters)
                f = nullptr;
        }
        NetStage = nullptr;
        EndBenchBattle(fighters, NET_SLOTS);
    }

    // One drawn frame of the host and one pad message of every client.
    void Frame() {
        {
            NetLockHeld held(host.mode.tableLock);
            SendHostSnapshots(&host.mode);
        }
        host.session.FlushBroadcast();
        for (auto& c : clients)
            SendOwnInput(&c->mode);
    }
};

NetBattleBench& Battle() {
    static NetBattleBench b;
    return b;
}

void BM_ClientTrafficPerSecond(benchmark::State& state) {
    NetBattleBench& b = Battle();
    if (!b.ready) {
        state.SkipWithError("the network battle did not start");
        return;
    }
    uint64_t received = 0, sent = 0;
    for (auto _ : state) {
        for (auto& r : Received)
            r = 0;
        for (uint32_t f = 0; f < FRAMES; ++f) {
            b.Frame();
            SysSleep(1);
        }
        SysSleep(50); // the last datagrams land
        for (uint32_t n = 1; n <= CLIENTS; ++n)
            received += Received[n];
        sent += Received[0];
    }
    const double runs = double(state.iterations()) * kSeconds * CLIENTS;
    state.counters["client_rx_Bps"] = double(received) / runs;
    state.counters["schedule_rx_Bps"] = SENT_OF_120 * double(SNAPSHOT_BYTES) / kSeconds;
    state.counters["client_tx_Bps"] = double(sent) / runs;
    state.counters["schedule_tx_Bps"] = FRAMES * double(PAD_BYTES) / kSeconds;
}
BENCHMARK(BM_ClientTrafficPerSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HostSnapshotPass(benchmark::State& state) {
    NetBattleBench& b = Battle();
    if (!b.ready) {
        state.SkipWithError("the network battle did not start");
        return;
    }
    for (auto _ : state) {
        NetLockHeld held(b.host.mode.tableLock);
        benchmark::DoNotOptimize(SendHostSnapshots(&b.host.mode));
    }
    b.host.session.FlushBroadcast();
}
BENCHMARK(BM_HostSnapshotPass)->Unit(benchmark::kMicrosecond);

// Yardstick: the four fighters' records packed and one snapshot encoded, nothing sent.
void BM_PackFightersOnly(benchmark::State& state) {
    NetBattleBench& b = Battle();
    if (!b.ready) {
        state.SkipWithError("the network battle did not start");
        return;
    }
    NetSnapshot s{};
    tag_KLDCHARANETDELTA deltas[NET_SLOTS] = {};
    uint8_t bytes[135];
    for (auto _ : state) {
        for (uint8_t i = 0; i < NET_SLOTS; ++i) {
            tag_KLDCHARANETSTATE record;
            uint8_t view[CHARA_NET_VIEW_BYTES];
            b.fighters[i]->PackNetState(&record, &deltas[i], view, &NetCameras[i], NetStage, 1);
            benchmark::DoNotOptimize(record);
        }
        ++s.frame;
        benchmark::DoNotOptimize(EncodeNetSnapshot(s, bytes));
    }
}
BENCHMARK(BM_PackFightersOnly)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
