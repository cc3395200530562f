// The fixed-function pipeline in GLSL: transform (or pre-transformed screen vertices),
// directional lighting with material sources, linear vertex fog, texture stage 0, specular,
// alpha test; and the sending of the state block to GL before a draw.
#include "platform/gfx_internal.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {
// Both stages are compiled per variant of the switches below, which come in as constants.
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
uniform bool uNormalize;
uniform bool uHasNormal;
uniform ivec4 uMaterialSource; // diffuse, ambient, specular, emissive: 0 material, 1 colour 1, 2 colour 2
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform vec4 uGlobalAmbient;
uniform int uLightCount;
uniform vec3 uLightToward[8];
uniform vec4 uLightDiffuse[8], uLightAmbient[8], uLightSpecular[8];
uniform bool uSpecularEnable;
uniform bool uLocalViewer;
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

// Returns a shader the caller must delete, or 0 after printing the driver's log, cut to fit the
// buffer.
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

// Uniform locations of one program. The field order must match the list in FindUniforms, which
// fills the struct by position. A uniform the linker dropped has location -1, and GL ignores
// values sent there, so GfxApplyState can send the whole set whatever the variant.
struct Uniforms {
    GLint viewport, worldView, projection, normalMatrix, normalize, hasNormal, materialSource;
    GLint matDiffuse, matAmbient, matSpecular, matEmissive, matPower, globalAmbient;
    GLint lightCount, lightToward, lightDiffuse, lightAmbient, lightSpecular, specularEnable, localViewer;
    GLint fogStart, fogEnd;
    GLint texture, textureFactor, fogColor, alphaRef;
};
// The switches of one program: what a draw needs decides which program it uses.
struct Variant {
    // These become constants in the shader text, so the compiler can remove the branches a variant
    // does not take.
    bool rhw, lighting, fog, texture, specularAdd;
    uint32_t alphaFunc; // 0 = no test, else the comparison number
    uint32_t colorStage[3], alphaStage[3];

    // Packs the switches into separate bit ranges: flags in bits 0 to 4, alphaFunc in 5 to 8,
    // colour stage in 9 to 20, alpha stage in 21 to 32. The last nibble crosses bit 32, hence the
    // 64-bit key. A new switch needs bits of its own here, or two different variants would share a
    // program.
    uint64_t Key() const {
        uint64_t k = uint64_t(rhw) | uint64_t(lighting) << 1 | uint64_t(fog) << 2 | uint64_t(texture) << 3 |
                     uint64_t(specularAdd) << 4 | uint64_t(alphaFunc & 15) << 5;
        for (int i = 0; i < 3; i++)
            k |= uint64_t(colorStage[i] & 15) << (9 + 4 * i);
        for (int i = 0; i < 3; i++)
            k |= uint64_t(alphaStage[i] & 15) << (21 + 4 * i);
        return k;
    }
    // Builds the text placed before both shader sources; #version has to come first in it. Values
    // are masked to four bits just as in Key, so equal keys give equal text. The buffer must be
    // enlarged if the text outgrows it, since snprintf would cut the end off.
    std::string Prefix() const {
        char text[640];
        snprintf(
            text, sizeof(text),
            "#version 330 core\nconst bool uRhw = %s;\nconst bool uLighting = %s;\nconst bool uFog = %s;\n"
            "const bool uHasTexture = %s;\nconst bool uSpecularAdd = %s;\nconst bool uFogApply = %s;\n"
            "const int uAlphaFunc = %u;\nconst ivec3 uColorStage = ivec3(%u, %u, %u);\n"
            "const ivec3 uAlphaStage = ivec3(%u, %u, %u);\n",
            rhw ? "true" : "false", lighting ? "true" : "false", fog ? "true" : "false",
            texture ? "true" : "false", specularAdd ? "true" : "false", fog ? "true" : "false",
            alphaFunc & 15, colorStage[0] & 15, colorStage[1] & 15, colorStage[2] & 15, alphaStage[0] & 15,
            alphaStage[1] & 15, alphaStage[2] & 15);
        return text;
    }
};

// A name of 0 records a variant that failed to build. Locations are kept per program because the
// linker assigns them separately for each.
struct Program {
    GLuint name;
    Uniforms u;
};
// Programs by Variant::Key, failures included, kept until GfxDestroyPrograms.
std::unordered_map<uint64_t, Program> programs;
// Locations for the program of the latest full send, copied from its entry by GfxApplyState.
Uniforms u;
GLuint currentProgram = 0;

Uniforms FindUniforms(GLuint p) {
    auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
    return Uniforms{at("uViewport"),      at("uWorldView"),     at("uProjection"),     at("uNormalMatrix"),
                    at("uNormalize"),     at("uHasNormal"),     at("uMaterialSource"), at("uMatDiffuse"),
                    at("uMatAmbient"),    at("uMatSpecular"),   at("uMatEmissive"),    at("uMatPower"),
                    at("uGlobalAmbient"), at("uLightCount"),    at("uLightToward"),    at("uLightDiffuse"),
                    at("uLightAmbient"),  at("uLightSpecular"), at("uSpecularEnable"), at("uLocalViewer"),
                    at("uFogStart"),      at("uFogEnd"),        at("uTexture"),        at("uTextureFactor"),
                    at("uFogColor"),      at("uAlphaRef")};
}

// Compiles both stages with the same prefix, so their switches agree. Returns a program the caller
// owns, or 0.
GLuint Link(const Variant& v) {
    std::string prefix = v.Prefix();
    std::string vsText = prefix + vertexSource, fsText = prefix + fragmentSource;
    GLuint vs = Compile(GL_VERTEX_SHADER, vsText.c_str());
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fsText.c_str());
    // One stage may have compiled while the other failed, so each is released on its own.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it once the program goes. Nothing else
    // has to track the two shaders.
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

// The program of a variant, built on first use; null when it cannot be built.
const Program* ProgramFor(const Variant& v) {
    uint64_t key = v.Key();
    auto it = programs.find(key);
    // A failed variant is remembered with name 0, so it is not compiled again on each draw that
    // asks for it.
    if (it != programs.end()) return it->second.name ? &it->second : nullptr;
    Program prog{Link(v), {}};
    if (prog.name) {
        prog.u = FindUniforms(prog.name);
        // glUniform1i acts on the program in use, so the new one must be bound first. Uniform
        // values stay with their program, which is why the sampler's texture unit is set just
        // once, at creation.
        glUseProgram(prog.name);
        glUniform1i(prog.u.texture, 0);
        currentProgram = prog.name;
    }
    // The returned pointer stays good while other programs are added, because unordered_map does
    // not move its elements when it grows. GfxDestroyPrograms ends its life.
    return (programs[key] = prog).name ? &programs[key] : nullptr;
}

// Writes red, green, blue, alpha in 0 to 1, with alpha taken from the top byte. 0x80FF4000 gives
// 1.0, 0.251, 0.0 and 0.502.
void ArgbToFloats(uint32_t argb, float* out) {
    out[0] = float(argb >> 16 & 0xFF) / 255.0f;
    out[1] = float(argb >> 8 & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
}

// Some states carry a float's bit pattern in their 32-bit word, so the bits are copied, not
// converted: 0x3F800000 becomes 1.0.
float AsFloat(uint32_t bits) {
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// a * b for row-major 4x4 matrices.
void Multiply(const float* a, const float* b, float* out) {
    // out must not overlap a or b, since their elements are still being read after the first
    // results are written. For row vectors the product applies a first, then b.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            float s = 0;
            for (int k = 0; k < 4; k++)
                s += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = s;
        }
}

// Column-major GL matrix N with N * n = inverse(M3) * n, M3 the upper 3x3 of row-major m:
// the normal of a row vector transformed by M3 is n * transpose(inverse(M3)).
void NormalMatrix(const float* m, float* out) {
    float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // The adjugate of the 3x3, row by row; dividing it by the determinant gives the inverse.
    float inv[9] = {e * i - f * h, c * h - b * i, b * f - c * e, f * g - d * i, a * i - c * g,
                    c * d - a * f, d * h - e * g, b * g - a * h, a * e - b * d};
    // A flattened matrix has no inverse. The zero scale turns its normals into zero vectors, which
    // the vertex shader does not normalise, so directional light adds nothing and the ambient and
    // emissive parts remain. A uniform scale of 0.001 has a determinant of 1e-9 and is still
    // inverted.
    float s = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // inv is row-major inverse(M3); GL wants column-major, so transpose while copying.
    for (int r = 0; r < 3; r++)
        for (int col = 0; col < 3; col++)
            out[col * 3 + r] = inv[r * 3 + col] * s;
}

// The state's number indexes the table directly, so the order of entries matters. The slot for 0
// and numbers from 9 up keep the stencil value.
GLenum StencilOp(uint32_t op) {
    static const GLenum ops[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                 GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < 9 ? ops[op] : GL_KEEP;
}

GLenum BlendEquation(uint32_t op) {
    switch (op) {
    case GFXBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case GFXBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case GFXBLENDOP_MIN:
        return GL_MIN;
    case GFXBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// Filters other than linear become nearest. Mipmap choice is added later by ApplySampler, as GL
// folds it into the minifying filter.
GLint FilterOf(uint32_t filter) {
    return filter == GFXTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
}

// Modes other than mirror and clamp repeat the texture.
GLint AddressOf(uint32_t mode) {
    if (mode == GFXTADDRESS_MIRROR) return GL_MIRRORED_REPEAT;
    if (mode == GFXTADDRESS_CLAMP) return GL_CLAMP_TO_EDGE;
    return GL_REPEAT;
}

// Needs t bound to the active texture unit, because glTexParameteri works on the bound texture. GL
// keeps these settings in the texture object, so the copy of what was sent lives in the texture
// too and survives binding others.
void ApplySampler(const GfxStateBlock& s, GfxTexture* t) {
    if (t->samplerSent && memcmp(t->sentSampler, s.samplerStates, sizeof(t->sentSampler)) == 0) return;
    memcpy(t->sentSampler, s.samplerStates, sizeof(t->sentSampler));
    t->samplerSent = true;
    GLint mag = FilterOf(s.samplerStates[GFXSAMP_MAGFILTER]);
    GLint min = FilterOf(s.samplerStates[GFXSAMP_MINFILTER]);
    uint32_t mip = s.samplerStates[GFXSAMP_MIPFILTER];
    // A texture with one level keeps the plain filter: a mipmap filter makes GL expect a full
    // chain of levels, and without one the texture is incomplete and does not sample properly.
    // Linear minifying with a linear mip filter gives GL_LINEAR_MIPMAP_LINEAR; mip filters other
    // than linear pick the nearest level.
    if (mip != GFXTEXF_NONE && t->desc.levels > 1) {
        bool linearMin = min == GL_LINEAR;
        if (mip == GFXTEXF_LINEAR)
            min = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        else
            min = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressOf(s.samplerStates[GFXSAMP_ADDRESSU]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressOf(s.samplerStates[GFXSAMP_ADDRESSV]));
}

// What was sent for the previous draw, so an unchanged state is not sent again.
GfxStateBlock lastSent;
// The format is remembered apart from the block because it is passed to GfxApplyState as an
// argument, and it decides the program and the material sources.
uint32_t lastFvf = 0xFFFFFFFFu;
// While false, lastSent is not trusted to describe GL and the next draw sends everything.
bool lastValid = false;

// Everything but the bound texture, which is sent on its own.
bool SameExceptTexture(const GfxStateBlock& a, const GfxStateBlock& b) {
    // Compares the bytes before and after the texture pointer, so the pointer may sit anywhere in
    // GfxStateBlock. Differing padding or a changed sign of zero can only cause an extra send,
    // never a missed change. The block must stay plain data for this to hold.
    constexpr size_t at = offsetof(GfxStateBlock, texture), after = at + sizeof(GfxTexture*);
    const char* pa = reinterpret_cast<const char*>(&a);
    const char* pb = reinterpret_cast<const char*>(&b);
    return memcmp(pa, pb, at) == 0 && memcmp(pa + after, pb + after, sizeof(GfxStateBlock) - after) == 0;
}
} // namespace

// Indexed by the state's number: 5 gives GL_SRC_ALPHA and 6 its complement. The slot for 0 and
// numbers from 11 up give GL_ONE.
GLenum GfxBlendFactor(uint32_t blend) {
    static const GLenum factors[] = {GL_ONE,
                                     GL_ZERO,
                                     GL_ONE,
                                     GL_SRC_COLOR,
                                     GL_ONE_MINUS_SRC_COLOR,
                                     GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA,
                                     GL_DST_ALPHA,
                                     GL_ONE_MINUS_DST_ALPHA,
                                     GL_DST_COLOR,
                                     GL_ONE_MINUS_DST_COLOR};
    return blend < 11 ? factors[blend] : GL_ONE;
}

// Serves the depth and stencil tests. The numbers 1 to 7 mean the same comparisons as in the
// fragment shader's Passes; 0, 8 and larger numbers always pass.
GLenum GfxCompareFunc(uint32_t func) {
    static const GLenum funcs[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func < 9 ? funcs[func] : GL_ALWAYS;
}

// Drops the programs built so far and builds one common variant at once: screen vertices, texture
// times vertex colour, alpha test. A failure thus shows up here and not at the first draw. Other
// variants are built as draws need them. The context must be current.
GLuint GfxBuildProgram() {
    GfxDestroyPrograms();
    Variant plain{true,
                  false,
                  false,
                  true,
                  false,
                  GFXCMP_GREATER,
                  {GFXTOP_MODULATE, GFXTA_TEXTURE, GFXTA_DIFFUSE},
                  {GFXTOP_MODULATE, GFXTA_TEXTURE, GFXTA_DIFFUSE}};
    const Program* p = ProgramFor(plain);
    return p ? p->name : 0;
}

// Needs the context current for the deletions. Clearing lastValid matters because the repeat path
// in GfxApplyState does not bind a program and would otherwise draw with a deleted one.
void GfxDestroyPrograms() {
    for (auto& entry : programs)
        if (entry.second.name) glDeleteProgram(entry.second.name);
    programs.clear();
    currentProgram = 0;
    lastValid = false;
}

// Needs a device and a current context; Prepare checks both through GfxUseContext. A repeated
// state takes a short path that touches just the texture and its sampler. Otherwise the program is
// chosen first, then the output states and its uniforms are sent.
bool GfxApplyState(uint32_t fvf) {
    GfxDevice* d = gfxDevice;
    const GfxStateBlock& s = d->state;
    const uint32_t* rs = s.renderStates;
    GfxTexture* tex = s.texture;
    // Swapping one texture for another keeps the program, but going between a texture and none may
    // change the variant, so presence counts as a difference.
    bool same = lastValid && lastFvf == fvf && (lastSent.texture != nullptr) == (tex != nullptr) &&
                SameExceptTexture(lastSent, s);
    if (!same || !lastValid || lastSent.texture != tex) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex ? tex->name : 0);
    }
    // Runs even when the rest is unchanged, since a newly swapped-in texture may still hold other
    // sampler settings. It has to follow the bind above.
    if (tex) ApplySampler(s, tex);
    if (same) {
        lastSent.texture = tex;
        return true;
    }
    const uint32_t* st0 = s.stageStates;
    Variant v{};
    v.rhw = (fvf & GFXFVF_XYZRHW) != 0;
    v.lighting = !v.rhw && rs[GFXRS_LIGHTING] != 0;
    // Fog is computed from view depth in the vertex shader, which screen vertices skip. Linear
    // mode in either the vertex or the table state turns on the same vertex fog; other modes draw
    // without it.
    v.fog = !v.rhw && rs[GFXRS_FOGENABLE] &&
            (rs[GFXRS_FOGVERTEXMODE] == GFXFOG_LINEAR || rs[GFXRS_FOGTABLEMODE] == GFXFOG_LINEAR);
    // A disabled colour operation turns the whole stage off, alpha included, and the vertex colour
    // passes through.
    v.texture = tex != nullptr && st0[GFXTSS_COLOROP] != GFXTOP_DISABLE;
    // Unlit vertices have a specular colour worth adding only if the format carries one; lit ones
    // get theirs from the lights.
    v.specularAdd = rs[GFXRS_SPECULARENABLE] && (v.lighting || (fvf & GFXFVF_SPECULAR));
    v.alphaFunc = rs[GFXRS_ALPHATESTENABLE] ? rs[GFXRS_ALPHAFUNC] : 0;
    v.colorStage[0] = st0[GFXTSS_COLOROP], v.colorStage[1] = st0[GFXTSS_COLORARG1],
    v.colorStage[2] = st0[GFXTSS_COLORARG2];
    // With the alpha operation off, the stage selects its second argument, forced to diffuse, so
    // the vertex alpha comes through while colour is still combined.
    bool alphaOff = st0[GFXTSS_ALPHAOP] == GFXTOP_DISABLE;
    v.alphaStage[0] = alphaOff ? uint32_t(GFXTOP_SELECTARG2) : st0[GFXTSS_ALPHAOP];
    v.alphaStage[1] = st0[GFXTSS_ALPHAARG1];
    v.alphaStage[2] = alphaOff ? uint32_t(GFXTA_DIFFUSE) : st0[GFXTSS_ALPHAARG2];
    const Program* program = ProgramFor(v);
    if (!program) return false;
    // Must match the program bound next, as the uniform calls below write through these locations
    // into the program in use.
    u = program->u;
    glUseProgram(program->name);
    currentProgram = program->name;
    glBindFramebuffer(GL_FRAMEBUFFER, d->frameBuffer);

    lastSent = s;
    lastFvf = fvf;
    lastValid = true;

    const GfxViewport& vp = s.viewport;
    // Viewports count y from the top, GL from the bottom. With a device height of 480, y 20 and
    // height 100 give 480 - 120 = 360.
    glViewport(GLint(vp.x), GLint(d->height) - GLint(vp.y + vp.height), GLsizei(vp.width),
               GLsizei(vp.height));
    // The vertex shader stretches depth from 0..1 to GL's -1..1 clip range, and this maps it back
    // to minZ..maxZ.
    glDepthRange(vp.minZ, vp.maxZ);

    // Output merger.
    if (rs[GFXRS_ZENABLE]) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GfxCompareFunc(rs[GFXRS_ZFUNC]));
    } else {
        // GL also writes no depth while the test is off, whatever the depth mask says.
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(rs[GFXRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    if (rs[GFXRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        // The same factors and equation serve colour and alpha. GL ignores the factors for the min
        // and max equations.
        glBlendFunc(GfxBlendFactor(rs[GFXRS_SRCBLEND]), GfxBlendFactor(rs[GFXRS_DESTBLEND]));
        glBlendEquation(BlendEquation(rs[GFXRS_BLENDOP]));
    } else {
        glDisable(GL_BLEND);
    }
    // Bits 1, 2, 4 and 8 are red, green, blue and alpha, so a mask of 7 leaves the target's alpha
    // untouched.
    uint32_t mask = rs[GFXRS_COLORWRITEENABLE];
    glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                mask & 8 ? GL_TRUE : GL_FALSE);
    if (rs[GFXRS_STENCILENABLE]) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GfxCompareFunc(rs[GFXRS_STENCILFUNC]), GLint(rs[GFXRS_STENCILREF] & 0xFF),
                      rs[GFXRS_STENCILMASK]);
        glStencilOp(StencilOp(rs[GFXRS_STENCILFAIL]), StencilOp(rs[GFXRS_STENCILZFAIL]),
                    StencilOp(rs[GFXRS_STENCILPASS]));
        glStencilMask(rs[GFXRS_STENCILWRITEMASK]);
    } else {
        glDisable(GL_STENCIL_TEST);
        // The write mask also limits glClear, so with stencil off it is opened to all eight bits.
        glStencilMask(0xFF);
    }
    // Screen vertices are never culled by winding of their own; others by the cull mode,
    // where the counter-clockwise mode removes faces that appear counter-clockwise on screen.
    uint32_t cull = rs[GFXRS_CULLMODE];
    if (cull == GFXCULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Back faces are the ones removed, so the front is declared to be the winding opposite to
        // the culled one. Modes other than none and counter-clockwise remove clockwise faces.
        glFrontFace(cull == GFXCULL_CCW ? GL_CW : GL_CCW);
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs[GFXRS_FILLMODE] == 2   ? GL_LINE
                                     : rs[GFXRS_FILLMODE] == 1 ? GL_POINT
                                                               : GL_FILL);

    // Vertex stage.
    glUniform4f(u.viewport, float(vp.x), float(vp.y), float(vp.width), float(vp.height));
    float worldView[16];
    // World comes first because vertices are row vectors here.
    Multiply(s.world, s.view, worldView);
    // No transpose is asked for: a row-major matrix for row vectors has the same memory order as
    // the column-major one GLSL multiplies by a column vector, with translation in elements 12 to
    // 14 in both.
    glUniformMatrix4fv(u.worldView, 1, GL_FALSE, worldView);
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, s.projection);
    float normal[9];
    // Built from world and view together, so normals end up in view space, where the light
    // directions below are also placed.
    NormalMatrix(worldView, normal);
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, normal);
    glUniform1i(u.normalize, rs[GFXRS_NORMALIZENORMALS] != 0);
    glUniform1i(u.hasNormal, (fvf & GFXFVF_NORMAL) != 0);
    // Vertex colours replace material colours only when the vertex has them.
    auto source = [&](uint32_t state) {
        // Without this fallback a format lacking diffuse would light with BindLayout's constant
        // white, and one lacking specular with black, instead of the material's colour.
        uint32_t src = rs[GFXRS_COLORVERTEX] ? rs[state] : GFXMCS_MATERIAL;
        if (src == GFXMCS_COLOR1 && !(fvf & GFXFVF_DIFFUSE)) src = GFXMCS_MATERIAL;
        if (src == GFXMCS_COLOR2 && !(fvf & GFXFVF_SPECULAR)) src = GFXMCS_MATERIAL;
        return GLint(src);
    };
    glUniform4i(u.materialSource, source(GFXRS_DIFFUSEMATERIALSOURCE), source(GFXRS_AMBIENTMATERIALSOURCE),
                source(GFXRS_SPECULARMATERIALSOURCE), source(GFXRS_EMISSIVEMATERIALSOURCE));
    const GfxMaterial& m = s.material;
    // Passes four floats from the address of r, so r, g, b and a must stay adjacent and in that
    // order. The light copies below rely on the same layout.
    glUniform4fv(u.matDiffuse, 1, &m.diffuse.r);
    glUniform4fv(u.matAmbient, 1, &m.ambient.r);
    glUniform4fv(u.matSpecular, 1, &m.specular.r);
    glUniform4fv(u.matEmissive, 1, &m.emissive.r);
    glUniform1f(u.matPower, m.power);
    float ambient[4];
    ArgbToFloats(rs[GFXRS_AMBIENT], ambient);
    glUniform4fv(u.globalAmbient, 1, ambient);
    // Directional lights, their direction turned into view space and pointing at the light.
    float toward[GFX_MAX_LIGHTS * 3], ld[GFX_MAX_LIGHTS * 4], la[GFX_MAX_LIGHTS * 4], ls[GFX_MAX_LIGHTS * 4];
    // Counts the lights actually kept, so the arrays are filled without gaps. The shader's light
    // arrays hold 8 entries, which GFX_MAX_LIGHTS must not exceed.
    int count = 0;
    for (uint32_t i = 0; i < GFX_MAX_LIGHTS; i++) {
        const GfxLight& l = s.lights[i];
        if (!s.lightEnabled[i] || l.type != GFXLIGHT_DIRECTIONAL) continue;
        const float dir[3] = {l.direction.x, l.direction.y, l.direction.z};
        float v[3];
        // Uses just the 3x3 part of the view matrix, since a direction must not be moved by the
        // camera's position. With an identity view, a direction of 0, 0, 2 has length 2 and is
        // stored as 0, 0, -1, pointing back at the light.
        for (int c = 0; c < 3; c++)
            v[c] = dir[0] * s.view[c] + dir[1] * s.view[4 + c] + dir[2] * s.view[8 + c];
        float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A light without a direction is dropped whole, its ambient part included, and the
        // division below is spared a zero.
        if (len <= 0) continue;
        for (int c = 0; c < 3; c++)
            toward[count * 3 + c] = -v[c] / len;
        memcpy(&ld[count * 4], &l.diffuse.r, 16);
        memcpy(&la[count * 4], &l.ambient.r, 16);
        memcpy(&ls[count * 4], &l.specular.r, 16);
        count++;
    }
    glUniform1i(u.lightCount, count);
    // With no lights the shader's loop does not run, so old array contents in the program do no
    // harm.
    if (count) {
        glUniform3fv(u.lightToward, count, toward);
        glUniform4fv(u.lightDiffuse, count, ld);
        glUniform4fv(u.lightAmbient, count, la);
        glUniform4fv(u.lightSpecular, count, ls);
    }
    glUniform1i(u.specularEnable, rs[GFXRS_SPECULARENABLE] != 0);
    glUniform1i(u.localViewer, rs[GFXRS_LOCALVIEWER] != 0);
    // With start 10 and end 50, a vertex at view depth 20 gets (50 - 20) / 40 = 0.75, the share of
    // its own colour that is kept.
    glUniform1f(u.fogStart, AsFloat(rs[GFXRS_FOGSTART]));
    glUniform1f(u.fogEnd, AsFloat(rs[GFXRS_FOGEND]));

    // Pixel stage.
    float factor[4];
    ArgbToFloats(rs[GFXRS_TEXTUREFACTOR], factor);
    glUniform4fv(u.textureFactor, 1, factor);
    float fogColor[4];
    ArgbToFloats(rs[GFXRS_FOGCOLOR], fogColor);
    // Takes the first three floats only; the fog colour's alpha is not used.
    glUniform3fv(u.fogColor, 1, fogColor);
    // Stays on the 0 to 255 scale, matching the rounded alpha in the fragment shader, so equality
    // tests work on whole numbers.
    glUniform1f(u.alphaRef, float(rs[GFXRS_ALPHAREF] & 0xFF));
    return true;
}

// The next GfxApplyState then sends everything again, texture binding and program included.
// Sampler records are kept, as those settings live in the texture objects.
void GfxForgetSentState() {
    lastValid = false;
}
