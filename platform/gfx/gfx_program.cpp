// The fixed-function pipeline in GLSL: transform (or pre-transformed screen vertices),
// directional lighting with material sources, linear vertex fog, texture stage 0, specular,
// alpha test. One program per variant of the switches, built on first use; each keeps the
// uniform values it was last sent, so a draw sends only those that changed.
#include "platform/gfx/gfx_internal.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {
// Both stages are compiled per variant of the switches, which come in as constants (the
// lighting's too: a software rasteriser runs both sides of a branch on a uniform).
// uMaterialSource: diffuse, ambient, specular, emissive: 0 material, 1 colour 1, 2 colour 2.
const char* vertexSource = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTexCoord;

uniform vec4 uViewport;
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform vec4 uGlobalAmbient;
uniform vec3 uLightToward[8];
uniform vec4 uLightDiffuse[8], uLightAmbient[8], uLightSpecular[8];
uniform float uFogStart, uFogEnd;

out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTexCoord;
out float vFog;

vec4 Source(int source, vec4 material) {
    if (source == 1) return aDiffuse;
    if (source == 2) return aSpecular;
    return material;
}

void main() {
    vTexCoord = aTexCoord;
    vFog = 1.0;
    if (uRhw) {
        float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
        vec2 ndc = vec2(2.0 * (aPosition.x - uViewport.x) / uViewport.z - 1.0,
                        1.0 - 2.0 * (aPosition.y - uViewport.y) / uViewport.w);
        gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);
        vDiffuse = aDiffuse;
        vSpecular = aSpecular;
        return;
    }
    vec4 viewPos = uWorldView * vec4(aPosition.xyz, 1.0);
    vec4 clip = uProjection * viewPos;
    gl_Position = vec4(clip.xy, 2.0 * clip.z - clip.w, clip.w);
    if (uFog) vFog = clamp((uFogEnd - viewPos.z) / max(uFogEnd - uFogStart, 1e-6), 0.0, 1.0);
    if (!uLighting) {
        vDiffuse = aDiffuse;
        vSpecular = aSpecular;
        return;
    }
    vec4 matDiffuse = Source(uMaterialSource.x, uMatDiffuse);
    vec4 matAmbient = Source(uMaterialSource.y, uMatAmbient);
    vec4 matSpecular = Source(uMaterialSource.z, uMatSpecular);
    vec4 matEmissive = Source(uMaterialSource.w, uMatEmissive);
    vec3 n = uHasNormal ? uNormalMatrix * aNormal : vec3(0.0);
    if (uNormalize && dot(n, n) > 0.0) n = normalize(n);
    vec3 toEye = uLocalViewer ? normalize(-viewPos.xyz) : vec3(0.0, 0.0, -1.0);
    vec3 ambient = uGlobalAmbient.rgb;
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < uLightCount; i++) {
        ambient += uLightAmbient[i].rgb;
        float nl = dot(n, uLightToward[i]);
        if (nl > 0.0) {
            diffuse += uLightDiffuse[i].rgb * nl;
            if (uSpecularEnable) {
                float nh = max(dot(n, normalize(uLightToward[i] + toEye)), 0.0);
                specular += uLightSpecular[i].rgb * pow(nh, uMatPower);
            }
        }
    }
    vec3 rgb = matEmissive.rgb + matAmbient.rgb * ambient + matDiffuse.rgb * diffuse;
    vDiffuse = clamp(vec4(rgb, matDiffuse.a), 0.0, 1.0);
    vSpecular = clamp(vec4(matSpecular.rgb * specular, 0.0), 0.0, 1.0);
}
)";

// With a texture, Combine runs twice, once for the colour stage and once for the alpha stage, and
// only rgb is kept from the first and only a from the second. In each stage x picks the operation
// and y and z its arguments; an operation without a case gives the vertex diffuse. Specular is
// added before fog, so fog covers the highlights too. The alpha test compares whole steps of 255:
// an alpha of 0.5 becomes floor(127.5 + 0.5) = 128, which is what makes the == and != cases
// usable.
const char* fragmentSource = R"(
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTexCoord;
in float vFog;
out vec4 fragColor;

uniform sampler2D uTexture;
uniform vec4 uTextureFactor;
uniform vec3 uFogColor;
uniform float uAlphaRef;

vec4 Arg(int which, vec4 tex) {
    if (which == 2) return tex;
    if (which == 3) return uTextureFactor;
    return vDiffuse;
}

vec4 Combine(ivec3 stage, vec4 tex) {
    vec4 a = Arg(stage.y, tex);
    vec4 b = Arg(stage.z, tex);
    if (stage.x == 2) return a;
    if (stage.x == 3) return b;
    if (stage.x == 4) return a * b;
    if (stage.x == 5) return clamp(a * b * 2.0, 0.0, 1.0);
    if (stage.x == 6) return clamp(a * b * 4.0, 0.0, 1.0);
    if (stage.x == 7) return clamp(a + b, 0.0, 1.0);
    return vDiffuse;
}

bool Passes(float a, float ref) {
    if (uAlphaFunc == 1) return false;
    if (uAlphaFunc == 2) return a < ref;
    if (uAlphaFunc == 3) return a == ref;
    if (uAlphaFunc == 4) return a <= ref;
    if (uAlphaFunc == 5) return a > ref;
    if (uAlphaFunc == 6) return a != ref;
    if (uAlphaFunc == 7) return a >= ref;
    return true;
}

void main() {
    vec4 color = vDiffuse;
    if (uHasTexture) {
        vec4 tex = texture(uTexture, vTexCoord);
        color = vec4(Combine(uColorStage, tex).rgb, Combine(uAlphaStage, tex).a);
    }
    if (uSpecularAdd) color.rgb = min(color.rgb + vSpecular.rgb, vec3(1.0));
    if (uFogApply) color.rgb = mix(uFogColor, color.rgb, vFog);
    if (uAlphaFunc != 0 && !Passes(floor(color.a * 255.0 + 0.5), uAlphaRef)) discard;
    fragColor = color;
}
)";

// Returns 0 on failure, which GL never gives out as a shader name, so Link can test for it. The
// log is cut to the 1024 bytes of the buffer.
GLuint Compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        fprintf(stderr, "gfx: shader: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The values index the table of word counts in SlotBytes, so a new kind needs an entry there at
// the same position and a case in SendSlot.
enum UniformKind : uint8_t { KIND_FLOAT, KIND_VEC3, KIND_VEC4, KIND_MAT3, KIND_MAT4 };
// Ties a GLSL uniform to the bytes of its value. The index of a slot in uniformSlots is also the
// index of its location in GfxProgram::locations.
struct UniformSlot {
    const char* name;
    UniformKind kind;
    uint32_t count;
    size_t offset; // into GfxUniformValues
};
// Kind and count must describe the field exactly, since SlotBytes works out from them how much is
// compared, sent and remembered. Too large a count would run into the next field.
#define SLOT(name, kind, count, field)                                                                       \
    { name, kind, count, offsetof(GfxUniformValues, field) }
// In the order of GfxUniform.
const UniformSlot uniformSlots[GFXU_COUNT] = {
    SLOT("uViewport", KIND_VEC4, 1, viewport),
    SLOT("uWorldView", KIND_MAT4, 1, worldView),
    SLOT("uProjection", KIND_MAT4, 1, projection),
    SLOT("uNormalMatrix", KIND_MAT3, 1, normalMatrix),
    SLOT("uMatDiffuse", KIND_VEC4, 1, matDiffuse),
    SLOT("uMatAmbient", KIND_VEC4, 1, matAmbient),
    SLOT("uMatSpecular", KIND_VEC4, 1, matSpecular),
    SLOT("uMatEmissive", KIND_VEC4, 1, matEmissive),
    SLOT("uMatPower", KIND_FLOAT, 1, matPower),
    SLOT("uGlobalAmbient", KIND_VEC4, 1, globalAmbient),
    // Whole arrays: the entries past the count are zero, so a shorter list is sent entire too.
    SLOT("uLightToward", KIND_VEC3, GFX_MAX_LIGHTS, lightToward),
    SLOT("uLightDiffuse", KIND_VEC4, GFX_MAX_LIGHTS, lightDiffuse),
    SLOT("uLightAmbient", KIND_VEC4, GFX_MAX_LIGHTS, lightAmbient),
    SLOT("uLightSpecular", KIND_VEC4, GFX_MAX_LIGHTS, lightSpecular),
    SLOT("uFogStart", KIND_FLOAT, 1, fogStart),
    SLOT("uFogEnd", KIND_FLOAT, 1, fogEnd),
    SLOT("uTextureFactor", KIND_VEC4, 1, textureFactor),
    SLOT("uFogColor", KIND_VEC3, 1, fogColor),
    SLOT("uAlphaRef", KIND_FLOAT, 1, alphaRef),
};
#undef SLOT

// Every kind is made of tightly packed 4-byte floats, a mat3 being nine of them without padding.
// An array of eight vec3 takes 3 * 4 * 8 = 96 bytes.
size_t SlotBytes(const UniformSlot& slot) {
    static const size_t words[] = {1, 3, 4, 9, 16};
    return words[slot.kind] * 4 * slot.count;
}

// The glUniform calls write to the program in use, so the one that `at` was looked up in must be
// current. Matrices go untransposed: GL takes the floats column by column as they are stored.
void SendSlot(GLint at, const UniformSlot& slot, const void* value) {
    const auto* f = static_cast<const float*>(value);
    const GLsizei n = GLsizei(slot.count);
    switch (slot.kind) {
    case KIND_FLOAT:
        glUniform1fv(at, n, f);
        break;
    case KIND_VEC3:
        glUniform3fv(at, n, f);
        break;
    case KIND_VEC4:
        glUniform4fv(at, n, f);
        break;
    case KIND_MAT3:
        glUniformMatrix3fv(at, n, GL_FALSE, f);
        break;
    case KIND_MAT4:
        glUniformMatrix4fv(at, n, GL_FALSE, f);
        break;
    }
}

// The text that goes in front of both shader sources. It opens with the #version line, which GLSL
// wants ahead of all other code. The masks are the same as those in GfxVariant::Key, so variants
// with equal keys give equal text and can share a program.
std::string Prefix(const GfxVariant& v) {
    auto b = [](bool on) { return on ? "true" : "false"; };
    char text[1024];
    // The arguments follow the order of the constants in the format, and v.fog feeds both uFog for
    // the vertex stage and uFogApply for the fragment stage. snprintf cuts a text that outgrows
    // the buffer without an error, so further constants must still fit in it.
    snprintf(text, sizeof(text),
             "#version 330 core\nconst bool uRhw = %s;\nconst bool uLighting = %s;\nconst bool uFog = %s;\n"
             "const bool uHasTexture = %s;\nconst bool uSpecularAdd = %s;\nconst bool uFogApply = %s;\n"
             "const int uAlphaFunc = %u;\nconst ivec3 uColorStage = ivec3(%u, %u, %u);\n"
             "const ivec3 uAlphaStage = ivec3(%u, %u, %u);\nconst bool uHasNormal = %s;\n"
             "const bool uNormalize = %s;\nconst bool uSpecularEnable = %s;\nconst bool uLocalViewer = %s;\n"
             "const ivec4 uMaterialSource = ivec4(%u, %u, %u, %u);\nconst int uLightCount = %u;\n",
             b(v.rhw), b(v.lighting), b(v.fog), b(v.texture), b(v.specularAdd), b(v.fog), v.alphaFunc & 15,
             v.colorStage[0] & 15, v.colorStage[1] & 15, v.colorStage[2] & 15, v.alphaStage[0] & 15,
             v.alphaStage[1] & 15, v.alphaStage[2] & 15, b(v.hasNormal), b(v.normalize), b(v.specular),
             b(v.localViewer), v.materialSource[0] & 3, v.materialSource[1] & 3, v.materialSource[2] & 3,
             v.materialSource[3] & 3, v.lightCount & 15);
    return text;
}

// Keyed by GfxVariant::Key. The map never moves its elements when it grows, so the pointers
// GfxProgramFor returns hold until GfxDestroyPrograms clears it.
std::unordered_map<uint64_t, GfxProgram> programs;

// Gives 0 when either stage fails to compile or the two do not link; nothing made on the way is
// left behind in GL.
GLuint Link(const GfxVariant& v) {
    std::string prefix = Prefix(v);
    std::string vsText = prefix + vertexSource, fsText = prefix + fragmentSource;
    GLuint vs = Compile(GL_VERTEX_SHADER, vsText.c_str());
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fsText.c_str());
    // One stage may have compiled while the other failed, so each is deleted on its own.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        return 0;
    }
    return p;
}
} // namespace

// Gives each switch its own bits: the flags 0 to 4, the alpha function 5 to 8, the colour stage 9
// to 20, the alpha stage 21 to 32, more flags 33 to 36, the light count 37 to 40 and the material
// sources 41 to 48. A switch that changes the shader text must be in here, or two different
// variants would share one program.
uint64_t GfxVariant::Key() const {
    uint64_t k = uint64_t(rhw) | uint64_t(lighting) << 1 | uint64_t(fog) << 2 | uint64_t(texture) << 3 |
                 uint64_t(specularAdd) << 4 | uint64_t(alphaFunc & 15) << 5;
    // Four bits each: the last, i = 2, is shifted by 17 and fills bits 17 to 20. The mask keeps a
    // larger value from spilling into its neighbour.
    for (int i = 0; i < 3; i++)
        k |= uint64_t(colorStage[i] & 15) << (9 + 4 * i);
    for (int i = 0; i < 3; i++)
        k |= uint64_t(alphaStage[i] & 15) << (21 + 4 * i);
    k |= uint64_t(hasNormal) << 33 | uint64_t(normalize) << 34 | uint64_t(specular) << 35 |
         uint64_t(localViewer) << 36 | uint64_t(lightCount & 15) << 37;
    // Two bits are enough for the sources 0 to 2; the last, i = 3, lands in bits 47 and 48.
    for (int i = 0; i < 4; i++)
        k |= uint64_t(materialSource[i] & 3) << (41 + 2 * i);
    return k;
}

// Looks the variant up and compiles it on a miss, which leaves the new program in use. On a hit GL
// is not touched, so the caller must still make the program current before it sends uniforms.
GfxProgram* GfxProgramFor(const GfxVariant& v) {
    uint64_t key = v.Key();
    auto it = programs.find(key);
    // A variant that failed before has an entry with name 0, so it gives null at once instead of
    // being compiled again at each draw.
    if (it != programs.end()) return it->second.name ? &it->second : nullptr;
    // The entry is made before linking, so that a failure is remembered as well.
    GfxProgram& prog = programs[key];
    prog.name = Link(v);
    if (!prog.name) return nullptr;
    // A uniform that the variant's constants leave without effect can be dropped by the GLSL
    // compiler. Its location is then -1, and GfxSendUniforms passes over it.
    for (uint32_t i = 0; i < GFXU_COUNT; i++)
        prog.locations[i] = glGetUniformLocation(prog.name, uniformSlots[i].name);
    // glUniform1i acts on the current program, so this has to come first. The sampler is set once
    // to texture unit 0 and keeps that value for the life of the program.
    GfxGlUseProgram(prog.name);
    glUniform1i(glGetUniformLocation(prog.name, "uTexture"), 0);
    return &prog;
}

// The program must be in use. Both value blocks are walked as bytes with the offsets in
// uniformSlots, and p->sent is kept equal to what GL holds for each uniform the program has.
void GfxSendUniforms(GfxProgram* p, const GfxUniformValues& now) {
    const auto* from = reinterpret_cast<const uint8_t*>(&now);
    auto* sent = reinterpret_cast<uint8_t*>(&p->sent);
    for (uint32_t i = 0; i < GFXU_COUNT; i++) {
        const UniformSlot& slot = uniformSlots[i];
        const size_t bytes = SlotBytes(slot);
        if (p->locations[i] < 0) continue;
        // Until the first pass is over, p->sent says nothing about GL, so everything goes out. The
        // comparison is by bytes: 0.0 and -0.0 count as different, which costs one needless send
        // and nothing else.
        if (p->sentKnown && memcmp(sent + slot.offset, from + slot.offset, bytes) == 0) continue;
        SendSlot(p->locations[i], slot, from + slot.offset);
        memcpy(sent + slot.offset, from + slot.offset, bytes);
    }
    // Set after the loop, because the test inside it must fail for all the slots of the first
    // pass.
    p->sentKnown = true;
}

// Empties the cache, then builds one variant: screen-space vertices, texture times diffuse for
// colour and alpha, and an alpha test that passes greater values. The initialiser goes by
// position, so it has to follow the order of the fields in GfxVariant. A result of 0 means that
// this program did not build.
GLuint GfxBuildProgram() {
    GfxDestroyPrograms();
    GfxVariant plain{true,
                     false,
                     false,
                     true,
                     false,
                     GFXCMP_GREATER,
                     {GFXTOP_MODULATE, GFXTA_TEXTURE, GFXTA_DIFFUSE},
                     {GFXTOP_MODULATE, GFXTA_TEXTURE, GFXTA_DIFFUSE},
                     false,
                     false,
                     false,
                     false,
                     {0, 0, 0, 0},
                     0};
    const GfxProgram* p = GfxProgramFor(plain);
    return p ? p->name : 0;
}

// Pointers from GfxProgramFor are dead after this. Later draws compile their variants anew, since
// the entries of failed ones are forgotten too.
void GfxDestroyPrograms() {
    for (auto& entry : programs)
        if (entry.second.name) glDeleteProgram(entry.second.name);
    programs.clear();
    GfxForgetSentState();
}
