// The fighter's appearance helpers: the texture a material shows from its variant list, the
// tint and fade of materials, and the face expression sampled from the expression tables.
#include "engine/graphics/resource_tables.h"
#include "engine/model/skin_mesh_record.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {
// Stand-ins for loaded textures: only compared, never drawn.
GfxTexture* Tex(uintptr_t n) {
    // Tex(1) is 0x1000 and Tex(3) is 0x3000: distinct and non-null while n is at least 1, so
    // nullptr can still mean untextured.
    return reinterpret_cast<GfxTexture*>(0x1000 * n);
}

// Tests put fake pointers into the loaded models, so SetUp saves the real ones right after loading
// and TearDown writes them back while the kit still exists.
struct Appearance : ::testing::Test {
    FighterKit kit;
    CChara* f = nullptr;
    // Entry 0 the model's own texture, entry 1 a file that was missing, entry 2 loaded.
    tag_KLDTEXTUREVARIANT list[3] = {{"own", Tex(1)}, {"missing", nullptr}, {"v2", Tex(3)}};

    // The models' own textures, put back before the models go (they release what they hold).
    std::vector<GfxTexture*> bodyTextures, weaponTextures;

    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        f = kit.Fighter();
        // One array serves each list, so a count of 3 makes entry 3 the first one past the end
        // everywhere.
        for (int k = 0; k < CHARA_VARIANT_LISTS; ++k) {
            f->textureVariants[k] = list;
            f->textureVariantCounts[k] = 3;
        }
        bodyTextures.assign(Body()->textures, Body()->textures + Body()->materialCount);
        weaponTextures.assign(Weapon()->textures, Weapon()->textures + Weapon()->materialCount);
    }
    void TearDown() override {
        std::copy(bodyTextures.begin(), bodyTextures.end(), Body()->textures);
        std::copy(weaponTextures.begin(), weaponTextures.end(), Weapon()->textures);
    }
    // Looked up through skinId on each call, so a test that changes skinId must restore it before
    // TearDown, which comes through here.
    CHierarchyMeshContainer* Body() { return GetSkin(f->skinId)->GetMeshContainers()[0]; }
    CHierarchyMeshContainer* Weapon() { return GetSkin(f->weapons[0].modelId)->GetMeshContainers()[0]; }
};

// A track of keys at 0, 1 and 2 s showing entries 5, 6 and 7.
tag_KLDEXPRESSIONKEY Keys[3] = {{5, 0.0f}, {6, 1.0f}, {7, 2.0f}};
} // namespace

TEST_F(Appearance, MaterialShowsTheChosenEntry) {
    const struct {
        const char* name;
        uint8_t entry;
        GfxTexture* shows;
    } rows[] = {
        {"its own texture", 0, Tex(1)},      {"a missing file shows entry 0", 1, Tex(1)},
        {"a loaded entry", 2, Tex(3)},       {"an entry past the list leaves it untextured", 3, nullptr},
        {"far past the list", 200, nullptr},
    };
    // The rows run on one model, so the untextured row follows Tex(3) and passes only if null is
    // really written.
    for (const auto& row : rows) {
        EXPECT_EQ(f->SetTextureVariant(row.entry, 1), 1u) << row.name;
        EXPECT_EQ(Body()->textures[1], row.shows) << row.name;
        // List 6 supplies the weapon's material 0, while on the body list 1 supplies material 1.
        EXPECT_EQ(f->SetWeaponTextureVariant(0, row.entry, 6), 1u) << row.name;
        EXPECT_EQ(Weapon()->textures[0], row.shows) << row.name;
    }
}

TEST_F(Appearance, RefusalsChangeNothing) {
    // Tex(9) is in no list, so a texture written by a refused call would show.
    Body()->textures[0] = Tex(9);
    Weapon()->textures[0] = Tex(9);
    const uint32_t materials = Body()->materialCount;
    EXPECT_EQ(f->SetTextureVariant(2, materials), 0u) << "a list past the model's materials";
    EXPECT_EQ(f->SetTextureVariant(2, 7), 0u) << "a list past the seven";
    // The count stays 3, so the null pointer itself has to cause the refusal.
    f->textureVariants[0] = nullptr;
    EXPECT_EQ(f->SetTextureVariant(2, 0), 0u) << "a list that was never read";
    EXPECT_EQ(Body()->textures[0], Tex(9));
    EXPECT_EQ(f->SetWeaponTextureVariant(1, 2, 6), 0u) << "a static weapon row";
    EXPECT_EQ(f->SetWeaponTextureVariant(f->weaponCount, 2, 6), 0u) << "a row past the rows";
    EXPECT_EQ(f->SetWeaponColour(1, 0.5f, 1, 1, 1), 0u);
    EXPECT_EQ(Weapon()->textures[0], Tex(9));
    const uint16_t skin = f->skinId;
    f->skinId = 200; // no model loaded there
    EXPECT_EQ(f->SetTextureVariant(2, 0), 0u);
    EXPECT_EQ(f->SetModelColour(1, 1, 1, 1), 0u);
    EXPECT_EQ(f->SetMaterialAlpha(0, 0), 0u);
    f->skinId = skin;
}

TEST_F(Appearance, ColourAndAlphaReachTheirColoursOnly) {
    ASSERT_EQ(f->SetModelColour(0.25f, 0.5f, 0.75f, 1.0f), 1u);
    for (uint32_t i = 0; i < Body()->materialCount; ++i) {
        const CMeshMaterial& m = Body()->materials[i];
        // SetModelColour takes alpha first but the materials store it last: (0.25, 0.5, 0.75, 1.0)
        // becomes {0.5, 0.75, 1.0, 0.25}.
        const float want[4] = {0.5f, 0.75f, 1.0f, 0.25f};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(m.diffuse[k], want[k]) << i;
            EXPECT_EQ(m.ambient[k], want[k]) << i;
        }
    }
    // Read after the tint and before the fade, so a later difference can only come from
    // SetMaterialAlpha.
    const float emissive = Body()->materials[1].emissive[0], specular = Body()->materials[1].specular[0];
    ASSERT_EQ(f->SetMaterialAlpha(0.0f, 1), 1u);
    const CMeshMaterial& m = Body()->materials[1];
    EXPECT_EQ(m.diffuse[3], 0.0f);
    EXPECT_EQ(m.ambient[3], 0.0f);
    EXPECT_EQ(m.specular[3], 0.0f);
    EXPECT_EQ(m.diffuse[0], 0.5f) << "the colour stays";
    EXPECT_EQ(m.emissive[0], emissive);
    EXPECT_EQ(m.specular[0], specular);
    EXPECT_EQ(Body()->materials[0].diffuse[3], 0.25f) << "the other material keeps its alpha";
    EXPECT_EQ(f->SetMaterialAlpha(0.0f, uint8_t(Body()->materialCount)), 0u);
    ASSERT_EQ(f->SetWeaponColour(0, 0.5f, 0.5f, 0.5f, 0.5f), 1u);
    EXPECT_EQ(Weapon()->materials[0].ambient[3], 0.5f);
}

TEST(ExpressionTrack, EntryOfTheKeyPlayingAtATime) {
    // The single key of "one" is {6, 1.0f}, so it gives 6 even at times before or after that key.
    // With no keys the call still succeeds and writes 0.
    const tag_KLDEXPRESSIONITEM three = {3, Keys}, one = {1, Keys + 1}, none = {0, nullptr};
    // A track ending at time 0 has no period to loop over.
    tag_KLDEXPRESSIONKEY still[2] = {{1, 0.0f}, {2, 0.0f}};
    const tag_KLDEXPRESSIONITEM flat = {2, still};
    const struct {
        const char* name;
        const tag_KLDEXPRESSIONITEM* item;
        float time;
        uint32_t loop;
        uint8_t entry;
    } rows[] = {
        {"between the first keys", &three, 0.5f, 0, 5},
        {"on a key", &three, 1.0f, 0, 6},
        {"on the first key", &three, 0.0f, 1, 5},
        {"past the end holds the last", &three, 2.5f, 0, 7},
        {"past the end looped", &three, 2.5f, 1, 5},
        {"many periods on", &three, 7.5f, 1, 6},
        {"before the first key", &three, -1.0f, 1, 5},
        {"a single key at any time", &one, 99.0f, 1, 6},
        {"no keys", &none, 3.0f, 1, 0},
        {"a track without length, looped", &flat, 5.0f, 1, 2},
    };
    // The three-key track has a period of 2 s, the time of its last key. Looped, 2.5 wraps to 0.5
    // and gives 5, and 7.5 wraps to 1.5 and gives 6; unlooped, 2.5 stays on the last key, 7. A
    // time of exactly 1.0 already belongs to the key starting there.
    for (const auto& row : rows) {
        // No row expects 99, so an output left unwritten fails the comparison.
        uint8_t out = 99;
        EXPECT_EQ(SampleExpressionTrack(row.item, row.time, &out, row.loop), 1u) << row.name;
        EXPECT_EQ(out, row.entry) << row.name;
    }
    uint8_t out = 99;
    EXPECT_EQ(SampleExpressionTrack(nullptr, 0, &out, 0), 0u);
    EXPECT_EQ(SampleExpressionTrack(&three, 0, nullptr, 0), 0u);
    EXPECT_EQ(out, 99);
}

TEST_F(Appearance, ExpressionSamplesTheThreeTables) {
    tag_KLDEXPRESSIONKEY later[2] = {{1, 0.0f}, {4, 0.5f}};
    tag_KLDEXPRESSIONITEM items[2] = {{3, Keys}, {2, later}};
    // The tables share two items, so item 2 is the first index out of range in each.
    for (int t = 0; t < 3; ++t) {
        f->expressionTracks[t] = items;
        f->expressionTrackCounts[t] = 2;
    }
    uint8_t a = 0, b = 0, c = 0;
    // At 1.2 s item 0 is on its key at 1.0, giving 6, and item 1 is past its last key at 0.5,
    // giving 4.
    ASSERT_EQ(f->UpdateExpression(0, 1, 1, 1.2f, &a, &b, &c, 0), 1u);
    EXPECT_EQ(a, 6);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, 4);
    // Table 2's item out of range leaves its output and still samples the others.
    c = 42;
    ASSERT_EQ(f->UpdateExpression(1, 0, 2, 0.2f, &a, &b, &c, 0), 1u);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(c, 42);
    // An item of table 0 or 1 out of range writes nothing.
    a = b = c = 42;
    // Table 2's item 0 is valid in both calls, yet c must stay 42: a bad index for table 0 or 1
    // refuses the whole update, not just its own output.
    EXPECT_EQ(f->UpdateExpression(2, 0, 0, 0.2f, &a, &b, &c, 0), 0u);
    EXPECT_EQ(f->UpdateExpression(0, 2, 0, 0.2f, &a, &b, &c, 0), 0u);
    EXPECT_EQ(a, 42);
    EXPECT_EQ(b, 42);
    EXPECT_EQ(c, 42);
}
