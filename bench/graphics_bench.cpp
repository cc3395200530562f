// One frame of 2,000 textured screen quads and 200 lit meshes through the device layer, the
// same frame drawn with plain GL calls in the same run, the ratio of the two (the layer's
// overhead), and the upload of a 1024 x 1024 DXT5 and RGBA image.
// The plain-GL half talks to the driver directly on purpose: it is the yardstick.
#include "bench/bench_clock.h"
#include "engine/graphics/device.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture_record.h"
#include "platform/gfx/gfx.h"
#include "platform/formats/image.h"
#include "tests/support/offscreen_device.h"
#include "tools/writers/image_writer.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <epoxy/gl.h>
#include <vector>

namespace {
// Both halves loop over these same counts, one draw call per item, so a frame is 2,200 draws
// either way. Changing one changes both halves together and the draws counter with them.
constexpr int kQuads = 2000, kMeshes = 200;

// Six packed floats, 24 bytes, position first and normal at byte 12. LayerFrame describes this
// order with its XYZ and NORMAL flags and PlainGlFrame with its attribute offsets, so a change of
// layout has to reach both.
struct MeshVertex {
    float x, y, z, nx, ny, nz;
};

// A cube of 12 triangles with face normals.
std::vector<MeshVertex> CubeVertices() {
    std::vector<MeshVertex> v;
    const float n[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    for (const auto& f : n) {
        // Two axes across the face.
        float a[3] = {f[1] != 0 ? 1.0f : 0.0f, f[1] != 0 ? 0.0f : 1.0f, 0}, b[3];
        if (f[2] != 0) a[0] = 1, a[1] = 0;
        // b is the cross product of the normal and a, so a, b and the normal have the same
        // handedness on every face and all twelve triangles wind the same way. For the normal (0,
        // 0, -1), a is (1, 0, 0) and b is (0, -1, 0), and the corner (1, -1) lands on (1, 1, -1).
        b[0] = f[1] * a[2] - f[2] * a[1], b[1] = f[2] * a[0] - f[0] * a[2], b[2] = f[0] * a[1] - f[1] * a[0];
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
            v.push_back(MeshVertex{f[0] + a[0] * c[0] + b[0] * c[1], f[1] + a[1] * c[0] + b[1] * c[1],
                                   f[2] + a[2] * c[0] + b[2] * c[1], f[0], f[1], f[2]});
    }
    return v;
}

CTextureRecord* SpriteTexture() {
    // Built on the first call and kept for the rest of the run, because the comparison benchmark
    // makes a new LayerFrame in each iteration. The device has to be started before that first
    // call.
    static CTextureRecord* t = nullptr;
    if (!t) {
        t = new CTextureRecord;
        TextureCreate(t, 64, 64, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED);
        t->Fill(0xFFFFFFFF);
    }
    return t;
}

// The frame through the device layer.
struct LayerFrame {
    CTextureRecord* sprite = SpriteTexture();
    std::vector<MeshVertex> cube = CubeVertices();

    LayerFrame() {
        ResetDevice();
        SetProjection(60, -1.0f, 0.1f, 1000.0f, 0);
        // The grey 0xFF202020 is 32/255 per channel, about 0.125, the same constant the plain mesh
        // shader adds to its light.
        SetDirectionalLight(1000.0f, nullptr, 0xFFFFFFFF, 0xFF202020, 0, 0);
        GfxMaterial m{};
        m.diffuse = m.ambient = {1, 1, 1, 1};
        GfxSetMaterial(&m);
    }
    void Draw() {
        BeginFrame();
        Set3DMode();
        for (int i = 0; i < kMeshes; i++) {
            CkldMatrix world;
            // A grid of 20 columns and 10 rows, x from -10 to 9 and y from -5 to 4, at depth 30.
            // Mesh 45 stands at x = 5 - 10 = -5 and y = 2 - 5 = -3. The plain half uses the same
            // formula.
            world.SetTranslationXYZ(float(i % 20) - 10, float(i / 20) - 5, 30);
            SetWorldMatrix(&world);
            GfxSetTexture(0, nullptr);
            DrawUserPrimitives(GFXFVF_XYZ | GFXFVF_NORMAL, GFXPT_TRIANGLELIST, 12, cube.data(),
                               sizeof(MeshVertex));
        }
        Set2DMode();
        for (int i = 0; i < kQuads; i++)
            DrawTextureQuad(sprite, float(i % 600), float(i % 440), nullptr, 0x80FFFFFF, 0);
        GfxEndScene();
        // Waits until GL has finished the frame, so a wall-clock timing holds the drawing itself
        // and no work spills into the next frame.
        glFinish();
    }
};

GLuint Compile(const char* vs, const char* fs) {
    GLuint p = glCreateProgram();
    for (int i = 0; i < 2; i++) {
        GLuint s = glCreateShader(i ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
        const char* src = i ? fs : vs;
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        glAttachShader(p, s);
        // The shader is still attached, so this only marks it; GL frees it when the program is
        // deleted.
        glDeleteShader(s);
    }
    glLinkProgram(p);
    return p;
}

// The same frame with two small fixed programs and no state model.
struct PlainGlFrame {
    GLuint quadProgram, meshProgram, vao = 0, vbo = 0, tex = 0;
    GLint wvp, light;
    std::vector<MeshVertex> cube = CubeVertices();

    PlainGlFrame() {
        // The vertex shader turns 640 x 480 screen positions into clip space with y flipped: x = 0
        // gives -1 and x = 640 gives 1, while y = 0 gives 1 and y = 480 gives -1. The fragment
        // shader multiplies texture by colour and drops texels with an alpha of 5 or less out of
        // 255.
        quadProgram = Compile("#version 330 core\nlayout(location=0) in vec4 p; layout(location=2) in "
                              "vec4 c; layout(location=4) in vec2 t;"
                              "out vec4 vc; out vec2 vt; void main(){ vc=c; vt=t; "
                              "gl_Position=vec4(p.x/320.0-1.0, 1.0-p.y/240.0, 0, 1);}",
                              "#version 330 core\nin vec4 vc; in vec2 vt; uniform sampler2D s; out vec4 o;"
                              "void main(){ o=texture(s,vt)*vc; if (o.a*255.0<=5.0) discard; }");
        // Normals are used as they come, which holds because the meshes are only moved, never
        // turned or scaled.
        meshProgram = Compile(
            "#version 330 core\nlayout(location=0) in vec3 p; layout(location=1) in vec3 n; uniform mat4 wvp;"
            "uniform vec3 l; out vec3 c; void main(){ c=vec3(0.125)+vec3(max(dot(n,l),0.0)); "
            "gl_Position=wvp*vec4(p,1);}",
            "#version 330 core\nin vec3 c; out vec4 o; void main(){ o=vec4(c,1); }");
        wvp = glGetUniformLocation(meshProgram, "wvp");
        light = glGetUniformLocation(meshProgram, "l");
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        std::vector<uint32_t> white(64 * 64, 0xFFFFFFFF);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, white.data());
        // The default minifying filter reads mipmaps, and this texture has level 0 only; without
        // this line it would count as incomplete and not sample its white texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    ~PlainGlFrame() {
        glDeleteTextures(1, &tex);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(quadProgram);
        glDeleteProgram(meshProgram);
        // The layer keeps its own record of what GL holds; start it afresh.
        ResetDevice();
    }
    void Draw() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Set in each frame because the quad half of the previous one turned depth testing off.
        glEnable(GL_DEPTH_TEST);
        glUseProgram(meshProgram);
        // A direction of unit length (0.64 + 0.36 = 1), so a face towards -z gets 0.125 + 0.6 =
        // 0.725 and the top face 0.125 + 0.8 = 0.925.
        glUniform3f(light, 0, 0.8f, -0.6f);
        for (int i = 0; i < kMeshes; i++) {
            // Stored by columns, as GL reads it without transposing. The last four numbers are the
            // translation, and the 1 that ends the third column puts z + 30 into w, so x and y
            // shrink with distance.
            float mat[16] = {1,  0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, float(i % 20) - 10, float(i / 20) - 5,
                             30, 30};
            glUniformMatrix4fv(wvp, 1, GL_FALSE, mat);
            // Sent again for each mesh although the cube stays the same, to match the layer half,
            // which also hands over its vertices from memory at each draw.
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cube.size() * sizeof(MeshVertex)), cube.data(),
                         GL_STREAM_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(cube.size()));
        }
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(quadProgram);
        glBindTexture(GL_TEXTURE_2D, tex);
        glDisableVertexAttribArray(1);
        for (int i = 0; i < kQuads; i++) {
            float x = float(i % 600), y = float(i % 440);
            CScreenVertex v[4];
            BuildQuadPlain(v, x, y, 0, nullptr, 64, 64, 0x80FFFFFF, 0);
            glBufferData(GL_ARRAY_BUFFER, sizeof(v), v, GL_STREAM_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(CScreenVertex), nullptr);
            glEnableVertexAttribArray(2);
            // A colour such as 0x80FFFFFF lies in little-endian memory as blue, green, red, alpha,
            // and GL_BGRA puts the channels back in order. Normalising turns 0x80 into 128/255,
            // about 0.5. The colour starts at byte 16 after four floats, and the texture
            // coordinates follow at byte 20.
            glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(CScreenVertex),
                                  reinterpret_cast<void*>(16));
            glEnableVertexAttribArray(4);
            glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(CScreenVertex),
                                  reinterpret_cast<void*>(20));
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        }
        glDisable(GL_BLEND);
        glFinish();
    }
};

// Each kind of frame is drawn once outside the timing, so the programs (and the driver's
// compiled variants of them) are built before it.
template <typename Frame> void TimeFrames(benchmark::State& state) {
    // The device comes first, since constructing either kind of frame already creates textures or
    // GL objects.
    if (!StartOffscreenDevice()) return state.SkipWithError("no device");
    Frame frame;
    frame.Draw();
    for (auto _ : state)
        frame.Draw();
    state.counters["draws"] = kQuads + kMeshes;
}

void BM_FrameThroughDeviceLayer(benchmark::State& state) {
    TimeFrames<LayerFrame>(state);
}
BENCHMARK(BM_FrameThroughDeviceLayer)->Unit(benchmark::kMillisecond);

void BM_FramePlainGl(benchmark::State& state) {
    TimeFrames<PlainGlFrame>(state);
}
BENCHMARK(BM_FramePlainGl)->Unit(benchmark::kMillisecond);

// The layer's overhead as one figure: each iteration draws a run of layer frames, then a run
// of plain-GL frames, and the ratio of the calling thread's CPU time over the two runs is
// reported (the rasteriser's own threads are the same work for both and are not counted).
void BM_FrameLayerAgainstPlainGl(benchmark::State& state) {
    if (!StartOffscreenDevice()) return state.SkipWithError("no device");
    constexpr int kRun = 10;
    double layerSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        {
            // Set-up and one warming frame come before the clock is read, so neither counts. The
            // frame is made anew in each iteration because the plain half has changed GL's state
            // in between.
            LayerFrame layer;
            layer.Draw();
            double t0 = ThreadCpuSeconds();
            for (int i = 0; i < kRun; i++)
                layer.Draw();
            layerSeconds += ThreadCpuSeconds() - t0;
        }
        // Lives to the end of the iteration, where its destructor resets the layer's record before
        // the next LayerFrame is built. That happens after the last clock reading and stays out of
        // the sum.
        PlainGlFrame plain;
        plain.Draw();
        double t0 = ThreadCpuSeconds();
        for (int i = 0; i < kRun; i++)
            plain.Draw();
        plainSeconds += ThreadCpuSeconds() - t0;
    }
    // Each iteration adds ten frames to each sum, so three iterations divide by 30. The
    // benchmark's own time covers both runs and their set-up; the counters hold the comparison.
    double frames = double(state.iterations()) * kRun;
    state.counters["layer_cpu_ms"] = frames > 0 ? layerSeconds * 1000 / frames : 0;
    state.counters["plain_gl_cpu_ms"] = frames > 0 ? plainSeconds * 1000 / frames : 0;
    // Both sums cover the same number of frames, so the count cancels out. A value of 1.2 means
    // the layer took 20 percent more CPU time than plain GL.
    state.counters["ratio"] = plainSeconds > 0 ? layerSeconds / plainSeconds : 0;
}
BENCHMARK(BM_FrameLayerAgainstPlainGl)->Unit(benchmark::kMillisecond);

ImageData Dxt5Image() {
    ImageBytes blocks;
    // 1024 / 4 = 256 blocks each way at 16 bytes a block, 1 MiB in all. The fixed seed gives the
    // same bytes in every run.
    blocks.reserve(256 * 256 * 16);
    uint32_t seed = 12345;
    for (int i = 0; i < 256 * 256 * 16; i++) {
        seed = seed * 1103515245u + 12345u;
        blocks.push_back(uint8_t(seed >> 16));
    }
    // Red-to-blue colour ends: no texel is pure green.
    for (size_t b = 0; b < blocks.size(); b += 16) {
        // The first 8 bytes of a block hold alpha and the next 4 its two end colours, low byte
        // first: 0xF800 is full red and 0x001F full blue in 5-6-5 bits. The last 4 bytes, the
        // texel indices, stay random.
        blocks[b + 8] = 0x00, blocks[b + 9] = 0xF8, blocks[b + 10] = 0x1F, blocks[b + 11] = 0x00;
    }
    ImageBytes file = WriteDdsBlocks(1024, 1024, GFXFMT_DXT5, blocks);
    ImageData img;
    ImageDecode(file.data(), file.size(), &img);
    return img;
}

void BM_UploadDxt5(benchmark::State& state) {
    if (!StartOffscreenDevice()) return state.SkipWithError("no device");
    ImageData img = Dxt5Image();
    // The label records which path the device's capabilities allow, since times from the two are
    // not comparable.
    state.SetLabel(GfxGetCaps()->compressedTextures ? "compressed upload" : "decoded upload");
    for (auto _ : state) {
        GfxTexture* t = ImageCreateTexture(&img, false);
        // GL may put off the copy until later; waiting here keeps the whole upload inside the
        // iteration. The release below is timed too, and keeps textures from piling up.
        glFinish();
        GfxReleaseTexture(t);
    }
}
BENCHMARK(BM_UploadDxt5)->Unit(benchmark::kMillisecond);

void BM_UploadRgba(benchmark::State& state) {
    if (!StartOffscreenDevice()) return state.SkipWithError("no device");
    ImageData img;
    img.info = ImageInfo{1024, 1024, GFXFMT_A8R8G8B8, IMAGE_FILE_PNG};
    img.pixels.resize(1024 * 1024);
    // The multiplication scatters the index over the colour bits and the OR makes each texel
    // opaque: index 1 gives 0xFF3779B1.
    for (size_t i = 0; i < img.pixels.size(); i++)
        img.pixels[i] = uint32_t(i * 2654435761u) | 0xFF000000u;
    for (auto _ : state) {
        GfxTexture* t = ImageCreateTexture(&img, false);
        glFinish();
        GfxReleaseTexture(t);
    }
}
BENCHMARK(BM_UploadRgba)->Unit(benchmark::kMillisecond);

// Reading the file too: DDS header and blocks, then the same upload.
void BM_LoadDxt5File(benchmark::State& state) {
    if (!StartOffscreenDevice()) return state.SkipWithError("no device");
    ImageData img = Dxt5Image();
    // Packed once, before the loop. The loop then parses it from memory, so no disk access is
    // timed.
    ImageBytes file = WriteDdsBlocks(1024, 1024, GFXFMT_DXT5, img.blocks);
    for (auto _ : state) {
        CTextureRecord t;
        TextureLoadFileInMemory(&t, file.data(), file.size(), "bench.dds");
        glFinish();
        GfxReleaseTexture(t.texture);
    }
}
BENCHMARK(BM_LoadDxt5File)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
