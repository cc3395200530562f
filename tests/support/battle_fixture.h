// A battle on the sample data, run headless and the same every time: the sample characters
// and stages loaded through the game's own readers and loaders, fighters placed at the
// stage's start points, frames stepped in the battle order with a fixed frame time and a
// seeded C library generator, and every network sender call recorded (as a host would send).
#pragma once

#include "fighter/battle_camera.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/graphics_fixture.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

struct CChara;
struct CComChara;
struct CPlayerChara;
struct CStage;

class BattleFixture : public GraphicsTest {
  protected:
    static constexpr uint8_t kMaxFighters = 4;

    // The sample Data folder built once, its packs open, the indexes read, the catalogue's
    // sounds, skinned models and effect definitions loaded (effects unbound: the fighters need
    // their numbers, not their pictures).
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // Generator seeded with 1, 17 ms frames, the slot counters at the first free slots.
    void SetUp() override;
    // The battle's release (EndBattle), then the device's.
    void TearDown() override;
    // The battle's release: effects and shots, then the fighters, then the battle resources.
    void EndBattle();

    // The catalogue's rows of one kind (CAT_TEXTURE, CAT_MESH) in these slots, loaded from their
    // packs as start-up loads them; false when one is not in the catalogue or does not load.
    static bool LoadCatalogueSlots(uint8_t kind, std::initializer_list<uint16_t> slots);
    // Start-up's shader state: the game's effect as custom effect 0, skinning through it at the
    // device's shader level (answered), the stencil set up for the drawing code.
    static uint8_t UseShaderState();

    // Loads stage n and makes it the battle stage; false when it does not load.
    bool UseStage(uint32_t n);
    // A fighter of character c in fighter slot `slot` (below 4) and team, reset, named, given
    // the default rules and its controllers, placed at the stage's start point of its slot
    // (the origin without a stage) in its neutral motion and on the field; null when the
    // character's resources do not load.
    CPlayerChara* AddFighter(uint32_t character, uint8_t slot, uint8_t team);
    // The same as a computer of the level with its personality drawn; its control runs the
    // computer's update against the fighters of the other teams.
    CComChara* AddComputer(uint32_t character, uint8_t slot, uint8_t team, uint32_t level);
    // The fighters of teams other than the slot's, in slot order; their count.
    uint8_t Opponents(uint8_t slot, CChara** out) const;

    // One battle frame of ms milliseconds: the sound service, effects and shots, each
    // fighter's control, the movement of every fighter, the shots against each other, each
    // fighter against the shots, each pair's contact and the stage push-out, the chase
    // cameras, the shots against the stage (which moves them).
    void Step(uint32_t ms);
    void StepFrames(uint32_t frames, uint32_t ms);
    // What each fighter's controller does in a frame; by default it runs its state (against
    // the fighters of the other teams), its gauges and timers and its animation.
    std::function<void(CChara* fighter, uint8_t slot)> control;
    // The shots-against-shots pass of a frame; HitShotsOnShots(1) by default.
    std::function<void()> shotPairs;

    // What is wrong with a fighter now ("" when nothing): a non-finite place, facing or
    // velocity, a gauge out of its range, a state outside the known set, an effect slot naming
    // an instance that is not live.
    static std::string Violations(const CChara* f);
    static uint32_t CountLiveShots();

    CChara* fighters[kMaxFighters] = {};
    bool computer[kMaxFighters] = {};
    uint8_t count = 0;
    CBattleCamera cameras[kMaxFighters];
    CStage* stage = nullptr;
    uint32_t frame = 0;
    SendRecorder sent;

  private:
    // Loads character c's resources and places f (a fresh record of any fighter kind) into the
    // slot; false (f destroyed) when the resources do not load.
    bool Place(CChara* f, uint32_t character, uint8_t slot, uint8_t team);
};

// The battle most fighter tests play: sample stage 0 with two human fighters at their start
// points, a (character 0, team 0) and b (character 1, team 1), each the other's target.
class TwoFighterBattle : public BattleFixture {
  protected:
    void SetUp() override;

    CPlayerChara* a = nullptr;
    CPlayerChara* b = nullptr;
};
