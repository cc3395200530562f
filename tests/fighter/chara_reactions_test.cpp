// Whether a fighter can be hit, takes a reaction or may escape, which reaction a blow from a
// side gives, turning at a limited rate, the blown-away flight and the respawn.
#include "battle/stage_file.h"
#include "fighter/chara.h"
#include "platform/sys/sys.h"
#include "tests/support/fighter_kit.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
// Every test gets a fresh fixture from gtest, with the kit's default character loaded. A failed
// ASSERT in SetUp keeps the test body from running, so no test works on a kit that did not load.
struct Reactions : ::testing::Test {
    FighterKit kit;
    void SetUp() override { ASSERT_TRUE(kit.Load(FighterKit::Chara())); }
};

CkldVector3 V(float x, float y, float z) {
    return CkldVector3::Make(x, y, z);
}

// A stage box with the given collision triangles (corner triples), built in code.
struct CodeStage {
    // The stage keeps raw pointers into the two vectors below. They must not grow after the
    // constructor, and a copied CodeStage would still point into the vectors of the first, so
    // tests pass it by pointer.
    CStage stage{};
    std::vector<CkldVector3> vertices;
    std::vector<uint16_t> indices;
    // Corners are not shared between triangles: corner i gets index i, and three in a row make one
    // triangle. Six corners therefore give 2 triangles. Indices are 16 bits wide, which limits a
    // stage to 65536 corners.
    CodeStage(float hx, float hy, float hz, const std::vector<CkldVector3>& corners) : vertices(corners) {
        stage.halfExtents.Set(hx, hy, hz);
        for (size_t i = 0; i < corners.size(); ++i)
            indices.push_back(uint16_t(i));
        stage.collisionFlag = corners.empty() ? 0 : 1;
        stage.collisionVertices = CMeshVertexPositions{vertices.data(), 12, uint32_t(vertices.size())};
        stage.collisionIndices = CMeshFaceIndices{indices.data(), uint32_t(indices.size() / 3)};
        // A start point that is easy to recognise: the last respawn test looks for x 7 and z -7 to
        // tell that no random spot was used.
        stage.startPositions[0].Set(7, 0, -7);
    }
    // Members go in reverse order, so the vectors die before the stage. Clearing the pointers
    // first means the stage never ends its life pointing at freed vector memory.
    ~CodeStage() {
        stage.collisionVertices = CMeshVertexPositions{nullptr, 0, 0};
        stage.collisionIndices = CMeshFaceIndices{nullptr, 0};
    }
};
} // namespace

TEST_F(Reactions, HittableByStateMotionAndAlpha) {
    // Several rows sit on both sides of a rule. Skill 86 can be hit even at alpha 0, where a free
    // fighter at 0.1 cannot, but invincible time still protects it. In melee, alpha 0.95 is
    // refused and 0.96 accepted.
    const struct {
        const char* row;
        uint8_t state, skill, phase, role;
        float alpha, invincible;
        uint32_t hittable;
    } rows[] = {
        {"free", CHARA_FREE, 0, 0, 0, 1, 0, 1},
        {"invincible", CHARA_FREE, 0, 0, 0, 1, 0.1f, 0},
        {"skill 86 at alpha 0", CHARA_SKILL, 86, 0, 0, 0, 0, 1},
        {"skill 86 invincible", CHARA_SKILL, 86, 0, 0, 1, 0.1f, 0},
        {"faded", CHARA_FREE, 0, 0, 0, 0.1f, 0, 0},
        {"banish move", CHARA_BANISH_MOVE, 0, 0, 0, 1, 0, 0},
        {"escape", CHARA_ESCAPE, 0, 0, 0, 1, 0, 0},
        {"protected skill", CHARA_PROTECTED_SKILL, 0, 0, 0, 1, 0, 0},
        {"held", CHARA_HELD, 0, 0, 0, 1, 0, 0},
        {"respawn drop", CHARA_RESPAWN_DROP, 0, 0, 0, 1, 0, 0},
        {"air recovery", CHARA_FREE, 0, 0, 39, 1, 0, 0},
        {"melee fading", CHARA_MELEE, 0, 0, 0, 0.95f, 0, 0},
        {"melee", CHARA_MELEE, 0, 0, 0, 0.96f, 0, 1},
        {"skill 20 phase 2", CHARA_SKILL, 20, 2, 0, 1, 0, 0},
        {"skill 20 phase 1", CHARA_SKILL, 20, 1, 0, 1, 0, 1},
    };
    // Each row writes every field that the table varies, so a value left by the row before cannot
    // decide the result.
    for (const auto& r : rows) {
        CChara* f = kit.Fighter();
        f->state = r.state;
        f->skillId = r.skill;
        f->skillPhase = r.phase;
        // The role is an index into the motion table. The air recovery row has the plain free
        // state, so only its motion, role 39, can make it unhittable.
        f->SetMotion(f->motionTable[r.role], 1, 1);
        f->alpha = r.alpha;
        f->invincibleTime = r.invincible;
        EXPECT_EQ(f->IsHittable(), r.hittable) << r.row;
    }
}

TEST_F(Reactions, AcceptedReactionTypes) {
    // The same blow can change its answer with one input. While tumbling (current 6), type 2 is
    // refused when strong is 0 and accepted when it is 1, but bound 15 refuses type 8 even when
    // strong. In the finisher hold type 4 is refused and type 5 accepted.
    const struct {
        const char* row;
        uint8_t state, current, form, role;
        uint32_t armour;
        uint8_t type;
        uint32_t strong, accepted;
    } rows[] = {
        {"standing, light", CHARA_FREE, 0, 0, 0, 0, 3, 0, 1},
        {"form 18 ignores light", CHARA_FREE, 0, 18, 0, 0, 3, 0, 0},
        {"form 18 takes bind 16", CHARA_FREE, 0, 18, 0, 0, 16, 0, 1},
        {"finisher hold, light", CHARA_FINISHER_HOLD, 0, 0, 61, 0, 4, 0, 0},
        {"finisher hold, heavy", CHARA_FINISHER_HOLD, 0, 0, 61, 0, 5, 0, 1},
        {"boost dash, light", CHARA_BOOST_DASH, 0, 0, 0, 0, 2, 0, 0},
        {"armoured skill, light", CHARA_SKILL, 0, 0, 0, 1, 2, 0, 0},
        {"skill without armour", CHARA_SKILL, 0, 0, 0, 0, 2, 0, 1},
        {"knocked from the air, heavy", CHARA_HIT_STUN, 10, 0, 0, 0, 11, 0, 0},
        {"knocked from the air, bind", CHARA_HIT_STUN, 11, 0, 0, 0, 12, 0, 1},
        {"blown away, tumble", CHARA_BLOWN_AWAY, 9, 0, 0, 0, 7, 0, 0},
        {"blown away, blown", CHARA_BLOWN_AWAY, 8, 0, 0, 0, 8, 0, 1},
        {"tumbling, light", CHARA_HIT_STUN, 6, 0, 0, 0, 2, 0, 0},
        {"tumbling, strong light", CHARA_HIT_STUN, 6, 0, 0, 0, 2, 1, 1},
        {"bound", CHARA_HIT_STUN, 12, 0, 0, 0, 14, 0, 0},
        {"bound 15", CHARA_HIT_STUN, 15, 0, 0, 0, 8, 1, 0},
        {"light stun, light", CHARA_HIT_STUN, 2, 0, 0, 0, 1, 0, 1},
    };
    for (const auto& r : rows) {
        TestChara c = FighterKit::Chara();
        // The form is an argument of Load and not a field set afterwards, so the kit is loaded
        // anew for every row and the fighter is fetched after that.
        ASSERT_TRUE(kit.Load(c, r.form));
        CChara* f = kit.Fighter();
        f->state = r.state;
        f->reactionType = r.current;
        f->skillArmour = r.armour;
        f->SetMotion(f->motionTable[r.role], 1, 1);
        EXPECT_EQ(f->AcceptsReaction(r.type, r.strong), r.accepted) << r.row;
    }
}

TEST_F(Reactions, EscapeFromHitStun) {
    // The three skill rows differ only in owner and raised wall: either one blocks the escape, and
    // with neither it is allowed. Reaction 13 blocks in hit stun but not in guard, so a reaction
    // number left over from earlier does not count in every state.
    const struct {
        uint8_t state, reaction;
        bool owner;
        uint32_t wall, escapes;
    } rows[] = {{CHARA_HIT_STUN, 3, false, 0, 1},       {CHARA_HIT_STUN, 13, false, 0, 0},
                {CHARA_HIT_STUN, 15, false, 0, 0},      {CHARA_BLOWN_AWAY, 9, false, 0, 0},
                {CHARA_DOWN, 0, false, 0, 0},           {CHARA_SKILL, 0, true, 0, 0},
                {CHARA_SKILL, 0, false, 1, 0},          {CHARA_SKILL, 0, false, 0, 1},
                {CHARA_BLOWN_AWAY + 0, 0, false, 0, 0}, {CHARA_GUARD, 13, false, 0, 1}};
    for (const auto& r : rows) {
        CChara* f = kit.Fighter();
        CChara* holder = kit.Fighter(2);
        f->state = r.state;
        f->reactionType = r.reaction;
        // Written in both cases, because an owner left from an earlier row would block the later
        // ones.
        f->owner = r.owner ? holder : nullptr;
        f->wallRaised = r.wall;
        // The casts make gtest print numbers, since a uint8_t is streamed as a character.
        EXPECT_EQ(f->CanStartEscape(), r.escapes) << int(r.state) << "/" << int(r.reaction);
    }
}

// The fighter faces -z at yaw 0 and +x at yaw 270.
TEST_F(Reactions, ReactionBySideOfTheBlow) {
    // A blow that travels the way the fighter faces comes from behind. At yaw 0 that is -z, and
    // types 3, 5 and 7 become 4, 6 and 8, while bind 14 keeps its number. For light blows from the
    // front the larger sideways or vertical part picks 0 to 3: (1, 0, 0.5) gives 1 and (0, -1,
    // 0.5) gives 2.
    const struct {
        const char* row;
        float yaw;
        uint8_t type;
        CkldVector3 direction; // the blow's direction of travel
        uint8_t chosen;
    } rows[] = {
        {"light from behind", 0, 3, V(0, 0, -1), 4},
        {"tumble from behind", 0, 7, V(0, 0, -1), 8},
        {"tumble from the front", 0, 7, V(0, 0, 1), 7},
        {"bind", 0, 14, V(0, 0, -1), 14},
        {"light from the front, pushed right", 0, 1, V(1, 0, 0.5f), 1},
        {"light from the front, pushed left", 0, 1, V(-1, 0, 0.5f), 0},
        {"light from the front and below", 0, 1, V(0, 1, 0.5f), 3},
        {"light from the front and above", 0, 1, V(0, -1, 0.5f), 2},
        {"turned fighter, blow along its back", 270, 5, V(1, 0, 0), 6},
        {"turned fighter, blow into its face", 270, 5, V(-1, 0, 0), 5},
    };
    for (const auto& r : rows) {
        CChara* f = kit.Fighter();
        f->facing.y = r.yaw;
        EXPECT_EQ(f->ChooseHitReaction(r.type, &r.direction), r.chosen) << r.row;
    }
}

TEST_F(Reactions, TurningYawAtItsRate) {
    SetFrameTime(100);
    CChara* f = kit.Fighter();
    const CkldVector3 right = V(1, 5, 0); // the height does not count
    // 90 degrees away at 300 per second: 30 per 0.1 s frame, toward yaw 270.
    EXPECT_EQ(f->TurnYawToward(&right, 300), 0u);
    // The yaw runs below zero instead of wrapping to 330, which is why the later checks add 360
    // and use fmod before they compare.
    EXPECT_NEAR(f->facing.y, -30, 1e-3);
    // Two more steps of 30 bring the yaw from -30 to -90, the same heading as 270.
    for (int i = 0; i < 2; ++i)
        f->TurnYawToward(&right, 300);
    EXPECT_NEAR(std::fmod(f->facing.y + 360, 360), 270, 1e-3);
    EXPECT_EQ(f->TurnYawToward(&right, 300), 1u);
    // Rate 0 turns the rest at once and reports the turn; the next call finds it done.
    const CkldVector3 back = V(0, 0, 1);
    EXPECT_EQ(f->TurnYawToward(&back, 0), 0u);
    EXPECT_NEAR(std::fmod(f->facing.y + 360, 360), 180, 1e-3);
    EXPECT_EQ(f->TurnYawToward(&back, 0), 1u);
    // A direction with height alone has no heading to turn to. The call reports the turn as done,
    // so a caller that waits for 1 does not wait forever.
    const CkldVector3 none = V(0, 3, 0);
    EXPECT_EQ(f->TurnYawToward(&none, 90), 1u);
}

TEST_F(Reactions, TurningPitchTheShortWayThroughTheCircle) {
    SetFrameTime(100);
    CChara* f = kit.Fighter();
    // From 350 toward 10 degrees up: +20 through 360.
    f->facing.x = 350;
    // Forward is -z, so a direction 10 degrees above it has sin 10 as its y and -cos 10 as its z.
    const CkldVector3 up10 = V(0, std::sin(10 * kDegToRad), -std::cos(10 * kDegToRad));
    // At 100 per second a 0.1 s frame allows 10 of the 20 degrees, which takes 350 to 360 and
    // leaves the turn unfinished.
    EXPECT_EQ(f->TurnPitchToward(&up10, 100), 0u);
    EXPECT_NEAR(f->facing.x, 360, 1e-3);
    // The last 10 degrees fit into this frame and the call reports 1 at once. The pitch ends at 10
    // and not at 370, so it is brought back into the circle.
    EXPECT_EQ(f->TurnPitchToward(&up10, 100), 1u);
    EXPECT_NEAR(f->facing.x, 10, 1e-3);
    f->facing.x = 0;
    const CkldVector3 down = V(0, -1, -1);
    // Rate 0 turns all the way here too, but the pitch reports 1 in the same call, where the yaw
    // reports 0 and needs a second call.
    EXPECT_EQ(f->TurnPitchToward(&down, 0), 1u);
    EXPECT_NEAR(f->facing.x, -45, 1e-3); // the short way down
}

TEST(CharaAngles, NearAnAxis) {
    // An angle is near when it lies less than 30 degrees from 0, 90, 180 or 270. Exactly 30 away
    // does not count: 29.9 is near, 30 and 60 are not, 60.1 is. The 359.9 row checks that the
    // distance to 0 is measured across the end of the circle.
    const struct {
        float a;
        uint32_t near;
    } rows[] = {{0, 1},   {29.9f, 1}, {30, 0},  {45, 0},  {60, 0},  {60.1f, 1}, {90, 1},  {120, 0},
                {150, 0}, {180, 1},   {210, 0}, {240, 0}, {270, 1}, {300, 0},   {330, 0}, {359.9f, 1}};
    for (const auto& r : rows)
        EXPECT_EQ(IsNearAxisAngle(r.a), r.near) << r.a;
}

TEST_F(Reactions, BlownAwayFlightTurnsAndMoves) {
    SetFrameTime(100);
    CChara* f = kit.Fighter();
    f->reactionType = 9; // faces along its flight
    f->velocity = V(1, 0, 0);
    f->blowSpeed = 50;
    f->UpdateBlownAway();
    // The velocity gives the direction and blowSpeed the rate: 1 * 50 * 0.1 s = 5.
    EXPECT_NEAR(f->displacement.x, 5, 1e-4);
    // 90 degrees to turn at 500 per second: 50 this frame.
    EXPECT_NEAR(std::fabs(f->facing.y), 50, 1e-3);
    // 40 degrees are left, which the first of these calls covers. The other two check that the
    // fighter then holds its heading.
    for (int i = 0; i < 3; ++i)
        f->UpdateBlownAway();
    CkldMatrix turn;
    turn.SetRotationXY(&f->facing);
    // Comparing the turned forward vector instead of the angle lets -90 and 270 both pass.
    const CkldVector3 forward = V(0, 0, -1).Transformed(turn);
    EXPECT_NEAR(forward.x, 1, 1e-3);
    // Another reaction leaves the yaw alone.
    f->reactionType = 3;
    const float yaw = f->facing.y;
    // The flight now points another way, so a yaw that still followed it would have to change.
    f->velocity = V(0, 0, 1);
    f->UpdateBlownAway();
    EXPECT_EQ(f->facing.y, yaw);
}

TEST_F(Reactions, RespawnOnAFlatStage) {
    CodeStage flat(100, 50, 100, {});
    CChara* f = kit.Fighter();
    EXPECT_EQ(f->Respawn(nullptr), 0u);
    // Spoiled values, so that the checks below can only pass if the respawn refills or clears
    // them.
    f->hp = 1;
    f->mp = 3;
    f->burst = 1;
    f->request = REQUEST_MELEE;
    // The spot is drawn from the system random generator, so a fixed seed makes the test
    // repeatable.
    SysSrand(7);
    ASSERT_EQ(f->Respawn(&flat.stage), 1u);
    // The fighter starts 8 below the top of the box, at 42, and stays at least 8 away from the
    // side walls.
    EXPECT_EQ(f->position.y, 50 - 8.0f);
    EXPECT_LE(std::fabs(f->position.x), 100 - 8.0f);
    EXPECT_LE(std::fabs(f->position.z), 100 - 8.0f);
    EXPECT_EQ(f->state, CHARA_RESPAWN_DROP);
    EXPECT_EQ(f->request, REQUEST_NONE);
    EXPECT_EQ(f->hp, 600.0f);
    EXPECT_EQ(f->shownHp, 600.0f);
    EXPECT_EQ(f->mp, 100.0f);
    EXPECT_EQ(f->burst, 0);
    // The same seed, the same spot.
    const CkldVector3 first = f->position;
    SysSrand(7);
    f->Respawn(&flat.stage);
    EXPECT_EQ(f->position.x, first.x);
    EXPECT_EQ(f->position.z, first.z);
}

TEST_F(Reactions, RespawnAvoidsColumnsOverObstacles) {
    // A roof over the half x < 0, under the top of the box: no spot there.
    CodeStage roofed(100, 50, 100,
                     {V(-100, 20, -100), V(0, 20, 100), V(0, 20, -100), V(-100, 20, -100), V(-100, 20, 100),
                      V(0, 20, 100)});
    CChara* f = kit.Fighter();
    // Half of the floor is roofed, so a search that ignored the roof could still pass with one
    // lucky seed. Twenty seeds make that very unlikely.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SysSrand(seed);
        ASSERT_EQ(f->Respawn(&roofed.stage), 1u);
        // The roof ends at x = 0. One radius of slack is left for a spot at its edge, and anything
        // further under it fails.
        EXPECT_GE(f->position.x, -f->radius) << "seed " << seed;
    }
}

TEST_F(Reactions, RespawnEndsOnAStageWithoutAFreeSpot) {
    // The whole box roofed, and a box too small for the fighter: it takes the first start point.
    CodeStage roofed(100, 50, 100,
                     {V(-200, 0, -200), V(200, 0, 200), V(200, 0, -200), V(-200, 0, -200), V(-200, 0, 200),
                      V(200, 0, 200)});
    CodeStage tiny(0.3f, 50, 0.3f, {});
    // Neither stage has a valid spot, so the search has to give up after a limited effort and
    // still return 1.
    for (CodeStage* s : {&roofed, &tiny}) {
        CChara* f = kit.Fighter();
        ASSERT_EQ(f->Respawn(&s->stage), 1u);
        // The start point is used as it stands, even in the tiny box whose half width is only 0.3.
        EXPECT_EQ(f->position.x, 7.0f);
        EXPECT_EQ(f->position.z, -7.0f);
        EXPECT_EQ(f->state, CHARA_RESPAWN_DROP);
    }
}
