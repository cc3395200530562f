/*
 * Takes texture records through loading from a file, from bytes in memory and from a pack entry,
 * and through creation, loss and restore. Results are checked on the record's fields, on the
 * device texture's description and on pixels read back after a quad is drawn. Pixel checks mask
 * with 0xFFFFFF, so the top byte of a frame pixel plays no part. Stack records that hold a texture
 * have it released by hand and the pointer nulled, while the heap record goes through
 * TextureDestroy.
 */
#include "engine/graphics/device.h"
#include "engine/graphics/texture_record.h"
#include "engine/pack_file.h"
#include "platform/gfx/gfx.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/image_writer.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {
using TextureRecordTest = GraphicsTest;

std::vector<uint32_t> Solid(uint32_t w, uint32_t h, uint32_t argb) {
    return std::vector<uint32_t>(w * h, argb);
}

// Binary mode keeps the image bytes unchanged. The file stays on disk until the caller unlinks the
// returned path.
std::string WriteTemp(const char* name, const ImageBytes& bytes) {
    std::string path = std::string(testing::TempDir()) + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
}

TEST_F(TextureRecordTest, LoadedImageKeepsItsOwnSizeAndDrawsThatManyPixels) {
    std::string path = WriteTemp("sprite100x50.bmp", WriteBmp24(100, 50, Solid(100, 50, 0xFFFF0000)));
    CTextureRecord* t = new CTextureRecord;
    ASSERT_EQ(TextureLoadFile(t, path.c_str()), 1);
    EXPECT_EQ(t->GetWidth(), 100u);
    EXPECT_EQ(t->GetHeight(), 50u);
    EXPECT_STREQ(t->GetName(), path.c_str());
    EXPECT_EQ(t->pool, uint32_t(GFXPOOL_MANAGED));
    Set2DMode();
    DrawTextureQuad(t, 20, 30, nullptr, 0xFFFFFFFF, 0);
    std::vector<uint32_t> f = ReadFrame();
    // A 100x50 quad at (20, 30) covers columns 20 to 119 and rows 30 to 79. The first two checks
    // are its opposite corners, the next two lie one pixel past the right and bottom edges.
    EXPECT_EQ(PixelAt(f, 20, 30) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelAt(f, 119, 79) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelAt(f, 120, 79) & 0xFFFFFF, 0u);
    EXPECT_EQ(PixelAt(f, 119, 80) & 0xFFFFFF, 0u);
    TextureDestroy(t);
    unlink(path.c_str());
}

TEST_F(TextureRecordTest, PureGreenIsTransparentInEveryFileKind) {
    std::vector<uint32_t> px = {0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFF00FF00};
    // Each texel takes two index bits and row 0 is the low byte: 0x00 picks the first colour four
    // times, 0x55 picks the second four times.
    ImageBytes dxt1 = Dxt1Block(0x07E0, 0x001F, 0x55555500); // row 0 green, the rest blue
    struct Row {
        const char* name;
        ImageBytes bytes;
    } rows[] = {
        {"bmp", WriteBmp24(2, 2, px)},
        {"png", WritePng32(2, 2, px)},
        {"dds 16-bit", WriteDdsMasked(2, 2, px, 16, 0xF800, 0x7E0, 0x1F, 0)},
        {"dds dxt1", WriteDdsBlocks(4, 4, GFXFMT_DXT1, dxt1)},
    };
    Set2DMode();
    for (const Row& r : rows) {
        BeginFrame();
        // The white background tells a transparent texel from one drawn black.
        GfxClear(GFXCLEAR_TARGET, 0xFFFFFFFF, 1, 0);
        CTextureRecord t;
        ASSERT_EQ(TextureLoadFileInMemory(&t, r.bytes.data(), r.bytes.size(), r.name), 1) << r.name;
        // Point sampling keeps neighbouring texels from blending, so a pixel shows one texel's
        // exact colour or the background.
        GfxSetSamplerState(0, GFXSAMP_MINFILTER, GFXTEXF_POINT);
        GfxSetSamplerState(0, GFXSAMP_MAGFILTER, GFXTEXF_POINT);
        TexelRect dest{0, 0, 40, 40};
        t.DrawQuadStretched(&dest, nullptr, 0xFFFFFFFF, 0);
        std::vector<uint32_t> f = ReadFrame();
        // Pixel (5, 5) falls in the top left texel and (5, 35) in the first texel of the bottom
        // row, whether 2 or 4 texels are stretched over the 40 pixels.
        EXPECT_EQ(PixelAt(f, 5, 5) & 0xFFFFFF, 0xFFFFFFu) << r.name << ": green texel left the background";
        EXPECT_EQ(PixelAt(f, 5, 35) & 0xFFFFFF, 0x0000FFu) << r.name << ": blue texel drawn";
        // A keyed texture goes up as texels, compressed files too.
        GfxTextureDesc desc{};
        GfxGetTextureDesc(t.texture, &desc);
        EXPECT_EQ(desc.format, uint32_t(GFXFMT_A8R8G8B8)) << r.name;
        // The stage lets go of the texture before it is released, so the next row does not start
        // with a dead texture bound.
        GfxSetTexture(0, nullptr);
        GfxReleaseTexture(t.texture);
        t.texture = nullptr;
        EndFrame();
    }
}
TEST_F(TextureRecordTest, PackEntriesLoadByNameAndMissingOnesFailQuietly) {
    TempFolder folder;
    ImageBytes png = WritePng32(8, 4, Solid(8, 4, 0xFF00FFFF));
    ASSERT_TRUE(
        WriteTestPack(folder.File("tex.gdp"), {{"Image\\Title.png", std::string(png.begin(), png.end())}}));
    CPackFile pack;
    ASSERT_TRUE(pack.Open(folder.File("tex.gdp").c_str()));
    CTextureRecord t;
    ASSERT_EQ(TextureLoadMemory(&t, &pack, "Image\\Title.png"), 1);
    EXPECT_STREQ(t.GetName(), "Image\\Title.png");
    EXPECT_EQ(t.GetWidth(), 8u);
    // The name differs only in the case of one letter, which is enough to miss the entry.
    EXPECT_EQ(TextureLoadMemory(&t, &pack, "Image\\title.png"), 0) << "names are exact";
    EXPECT_EQ(TextureLoadMemory(&t, nullptr, "Image\\Title.png"), 0);
    GfxReleaseTexture(t.texture);
    t.texture = nullptr;
}

// A DXT5 file without pure green goes up as its blocks and draws the same colours.
TEST_F(TextureRecordTest, CompressedImagesDrawTheirColours) {
    // The alpha half of a DXT5 block: two end points of 255, then six index bytes of 0 that pick
    // the first one, so the texels are opaque. The eight colour bytes appended below complete the
    // 16-byte block.
    ImageBytes block{255, 255, 0, 0, 0, 0, 0, 0};
    ImageBytes colour = Dxt1Block(0xF800, 0xF800, 0); // red
    for (uint8_t b : colour)
        block.push_back(b);
    ImageBytes file = WriteDdsBlocks(4, 4, GFXFMT_DXT5, block);
    CTextureRecord t;
    ASSERT_EQ(TextureLoadFileInMemory(&t, file.data(), file.size(), "red.dds"), 1);
    EXPECT_EQ(t.format, uint32_t(GFXFMT_DXT5));
    GfxTextureDesc desc{};
    GfxGetTextureDesc(t.texture, &desc);
    // This is the counterpart of the green DXT1 case above, which has to be expanded to A8R8G8B8
    // so that single texels can be made transparent.
    EXPECT_EQ(desc.format, uint32_t(GFXFMT_DXT5)) << "uploaded as its blocks";
    Set2DMode();
    TexelRect dest{0, 0, 32, 32};
    t.DrawQuadStretched(&dest, nullptr, 0xFFFFFFFF, 0);
    EXPECT_EQ(PixelAt(ReadFrame(), 16, 16) & 0xFFFFFF, 0xFF0000u);
    GfxSetTexture(0, nullptr);
    GfxReleaseTexture(t.texture);
    t.texture = nullptr;
}

TEST_F(TextureRecordTest, BadFilesFailAndLeaveAnUntexturedRecord) {
    ImageBytes cut = WritePng32(8, 8, Solid(8, 8, 0xFF123456));
    // Half of the file still holds the PNG signature, so this row fails while decoding, whereas
    // the 64 equal bytes of the other row are not recognised as an image at all.
    cut.resize(cut.size() / 2);
    struct Row {
        const char* name;
        ImageBytes bytes;
    } rows[] = {{"truncated png", cut}, {"not an image", ImageBytes(64, 7)}};
    for (const Row& r : rows) {
        CTextureRecord t;
        EXPECT_EQ(TextureLoadFileInMemory(&t, r.bytes.data(), r.bytes.size(), r.name), 0) << r.name;
        EXPECT_EQ(t.texture, nullptr) << r.name;
        EXPECT_STREQ(t.GetName(), "") << r.name;
    }
    CTextureRecord missing;
    EXPECT_EQ(TextureLoadFile(&missing, "Data\\NoSuchPicture.bmp"), 0);
    // Without a texture the quad still shows its colour.
    Set2DMode();
    missing.DrawQuadStretched(nullptr, nullptr, 0xFF00FF00, 0);
    EXPECT_EQ(PixelAt(ReadFrame(), 300, 300) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(TextureRecordTest, CreatedTexturesClearFillAndRestore) {
    CTextureRecord rt;
    // A render target in the default pool does not survive the loss of the device, so it has to be
    // dropped and built again.
    ASSERT_EQ(TextureCreate(&rt, 128, 64, GFXUSAGE_RENDERTARGET, GetFullscreenFormat(), GFXPOOL_DEFAULT), 1);
    EXPECT_STREQ(rt.GetName(), "Create");
    rt.OnLostDevice();
    EXPECT_EQ(rt.texture, nullptr);
    // No size or format is passed here: the new texture comes from what the record kept, which the
    // 128 width and the render target usage below confirm.
    EXPECT_EQ(TextureRestore(&rt), 1);
    ASSERT_NE(rt.texture, nullptr);
    GfxTextureDesc desc;
    GfxGetTextureDesc(rt.texture, &desc);
    EXPECT_EQ(desc.width, 128u);
    EXPECT_EQ(desc.usage, uint32_t(GFXUSAGE_RENDERTARGET));
    // A never-written render target draws opaque black: its alpha reads as 1.
    Set2DMode();
    // Cleared to white, so a black pixel can only come from the quad.
    GfxClear(GFXCLEAR_TARGET, 0xFFFFFFFF, 1, 0);
    TexelRect dest{0, 0, 64, 64};
    rt.DrawQuadStretched(&dest, nullptr, 0xFFFFFFFF, 0);
    EXPECT_EQ(PixelAt(ReadFrame(), 10, 10) & 0xFFFFFF, 0u);
    GfxSetTexture(0, nullptr);
    GfxReleaseTexture(rt.texture);
    rt.texture = nullptr;

    CTextureRecord empty;
    EXPECT_EQ(TextureRestore(&empty), 1) << "an empty name restores nothing and succeeds";
    EXPECT_EQ(empty.texture, nullptr);
    EXPECT_EQ(TextureCreate(&empty, 0, 16, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED), 0);
}

TEST_F(TextureRecordTest, UploadRGB24WritesOnlyTheSourceColumnsAndTheTextureRows) {
    CTextureRecord t;
    ASSERT_EQ(TextureCreate(&t, 4, 2, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED), 1);
    ASSERT_TRUE(t.Fill(0xFF111111));
    // Two source texels per row, three rows (one more than the texture has).
    const uint8_t src[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // The source pitch is 6 bytes, two texels of three. Row 1 therefore starts at the value 7, and
    // the third source row, 13 to 18, has no texture row to go to.
    ASSERT_EQ(t.UploadRGB24(2, 3, src, 6), 1);
    GfxLockedRect r;
    ASSERT_EQ(GfxLockRect(t.texture, 0, &r, 0), 1);
    const uint8_t* row1 = static_cast<const uint8_t*>(r.bits) + r.pitch;
    // The three source bytes keep their order and an alpha of 255 is added. Byte 8 belongs to
    // texel 2, past the two source columns, so it still holds the fill value.
    EXPECT_EQ(row1[0], 7);
    EXPECT_EQ(row1[2], 9);
    EXPECT_EQ(row1[3], 255);
    EXPECT_EQ(row1[8], 0x11) << "texels past the source width are left";
    GfxUnlockRect(t.texture, 0);
    EXPECT_EQ(t.UploadRGB24(2, 1, nullptr, 6), 0);
    GfxReleaseTexture(t.texture);
    t.texture = nullptr;
}
} // namespace
