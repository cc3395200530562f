// The effect framework over GL programs: parameters by name, techniques and passes, the
// render states a technique sets saved at Begin and restored at End.
#include "platform/gfx/effect.h"

#include "platform/gfx/effect_internal.h"
#include "platform/gfx/gfx_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Texture parameters take units from here up; unit 0 is the device's texture stage.
constexpr GLint FIRST_EFFECT_UNIT = 1;

// The current value of one parameter; desc->type decides which members count: floats, ints, or
// texture with unit. Setters change only this copy, and SendParameters uploads it at the next
// FxBeginPass, so a change made inside a pass waits for the next one.
struct FxParam {
    const FxParamDesc* desc;
    // An array of 40 matrices of 4 x 3 takes 4 * 3 * 40 = 480 floats, row by row. Create fixes the
    // size and setters clip to it.
    std::vector<float> floats; // rows * columns * count
    std::vector<int> ints;
    GfxTexture* texture = nullptr;
    GLint unit = 0;
};

struct FxProgram {
    const char* vertexEntry;
    const char* fragmentEntry;
    GLuint program = 0;
    // Runs parallel to ShaderFx::params by index; -1 marks a parameter that the linked program
    // does not use, and SendParameters skips it.
    std::vector<GLint> locations; // per parameter
    GLint viewport = -1, rhw = -1, alphaFunc = -1, alphaRef = -1, fogApply = -1, fogColor = -1;
};
} // namespace

// Names, entry points and render states are read through desc whenever they are needed, so the
// description must outlive the effect.
struct ShaderFx {
    const FxEffectDesc* desc = nullptr;
    std::vector<FxParam> params;
    std::vector<FxProgram> programs;
    // Holds indices rather than pointers because programs still grows while Create fills this
    // table.
    std::vector<std::vector<size_t>> passPrograms; // [technique][pass] -> program
    size_t technique = 0;
    GLuint sampler = 0;
    // With pass, this enforces the call order: FxBegin, then one pass open at a time, then FxEnd.
    // A second FxBegin or a nested FxBeginPass returns 0; pass is -1 while none is open.
    bool begun = false;
    int pass = -1;
    std::vector<FxStateDesc> saved;
};

namespace {
// The pass running now, for the device's per-draw call.
ShaderFx* runningFx = nullptr;

GLuint CompileStage(GLenum type, const FxEffectDesc* desc, const char* entry) {
    // GLSL wants #version ahead of everything else, so this generated text goes first. Both stages
    // compile the same sources, and the defines are all that tells them apart.
    std::string head = "#version 330 core\n";
    head += type == GL_VERTEX_SHADER ? "#define FX_VERTEX\n" : "#define FX_FRAGMENT\n";
    head += "#define FX_ENTRY " + std::string(entry) + "\n";
    // The list holds a pointer into head, so head must stay unchanged until glShaderSource has
    // copied the text.
    std::vector<const char*> parts = {head.c_str(), FxCommonSource()};
    for (const char* s : desc->sources)
        if (s) parts.push_back(s);
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, GLsizei(parts.size()), parts.data(), nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        fprintf(stderr, "effect %s, %s: %s\n", desc->name, entry, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool BuildProgram(ShaderFx* fx, FxProgram* p) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, fx->desc, p->vertexEntry);
    GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, fx->desc, p->fragmentEntry) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    p->program = glCreateProgram();
    glAttachShader(p->program, vs);
    glAttachShader(p->program, fs);
    glLinkProgram(p->program);
    // GL keeps an attached shader alive until its program is deleted, so from here on only the
    // program needs tracking.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p->program, GL_LINK_STATUS, &ok);
    // The failed program keeps its name in p->program, so FxRelease deletes it when Create gives
    // up.
    if (!ok) return false;
    auto at = [p](const char* name) { return glGetUniformLocation(p->program, name); };
    for (const FxParam& param : fx->params)
        p->locations.push_back(at(param.desc->name));
    // A location of -1 needs no check later: GL ignores glUniform calls on it.
    p->viewport = at("fx_Viewport");
    p->rhw = at("fx_Rhw");
    p->alphaFunc = at("fx_AlphaFunc");
    p->alphaRef = at("fx_AlphaRef");
    p->fogApply = at("fx_FogApply");
    p->fogColor = at("fx_FogColor");
    return true;
}

// Finds the program for this pair of entry points or appends one that is not built yet. Techniques
// naming the same pair, such as Version_22 and Version_11 of "Effects", therefore share one
// compiled program.
size_t ProgramFor(ShaderFx* fx, const FxPassDesc& pass) {
    for (size_t i = 0; i < fx->programs.size(); i++)
        if (strcmp(fx->programs[i].vertexEntry, pass.vertexEntry) == 0 &&
            strcmp(fx->programs[i].fragmentEntry, pass.fragmentEntry) == 0)
            return i;
    FxProgram p;
    p.vertexEntry = pass.vertexEntry;
    p.fragmentEntry = pass.fragmentEntry;
    fx->programs.push_back(p);
    return fx->programs.size() - 1;
}

// Folds the separate filter and mip settings into GL's single value: LINEAR with mip POINT gives
// GL_LINEAR_MIPMAP_NEAREST, and LINEAR with no mip gives GL_LINEAR. A filter other than LINEAR
// counts as nearest.
GLint GlFilter(uint32_t filter, uint32_t mip) {
    bool linear = filter == GFXTEXF_LINEAR;
    if (mip == GFXTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == GFXTEXF_LINEAR) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR : GL_NEAREST;
}

GLint GlAddress(uint32_t mode) {
    if (mode == GFXTADDRESS_CLAMP) return GL_CLAMP_TO_EDGE;
    if (mode == GFXTADDRESS_MIRROR) return GL_MIRRORED_REPEAT;
    return GL_REPEAT;
}

// The order matters: BuildProgram looks up locations for the whole parameter list, and the pass
// table must be complete before compiling so that shared programs are built once.
ShaderFx* Create(const FxEffectDesc* desc) {
    if (!desc || !GfxUseContext()) return nullptr;
    auto* fx = new ShaderFx;
    fx->desc = desc;
    GLint unit = FIRST_EFFECT_UNIT;
    for (size_t i = 0; i < desc->paramCount; i++) {
        const FxParamDesc& d = desc->params[i];
        FxParam p;
        p.desc = &d;
        size_t n = size_t(d.rows) * d.columns * d.count;
        if (d.type == FXPT_FLOAT) {
            p.floats.assign(n, 0.0f);
            // Only a single vector or number takes its default, since init has room for four
            // floats; matrices and arrays start at zero. A three-column g_LightDir copies 0, -0.8
            // and 0.6.
            if (d.rows == 1 && d.count == 1)
                std::copy(d.init, d.init + std::min<size_t>(d.columns, 4), p.floats.begin());
        } else if (d.type == FXPT_INT) {
            p.ints.assign(n, 0);
            p.ints[0] = int(d.init[0]);
        } else {
            // Units follow declaration order, 1, 2 and so on, and stay fixed for the life of the
            // effect.
            p.unit = unit++;
        }
        fx->params.push_back(p);
    }
    for (size_t t = 0; t < desc->techniqueCount; t++) {
        std::vector<size_t> passes;
        for (size_t i = 0; i < desc->techniques[t].passCount; i++)
            passes.push_back(ProgramFor(fx, desc->techniques[t].passes[i]));
        fx->passPrograms.push_back(passes);
    }
    for (FxProgram& p : fx->programs)
        if (!BuildProgram(fx, &p)) {
            // FxRelease accepts a half-built effect, because programs and samplers that are still
            // 0 are skipped.
            FxRelease(fx);
            return nullptr;
        }
    const FxSamplerDesc& s = desc->sampler;
    glGenSamplers(1, &fx->sampler);
    glSamplerParameteri(fx->sampler, GL_TEXTURE_MIN_FILTER, GlFilter(s.minFilter, s.mipFilter));
    // GL's magnification filter takes only nearest or linear, so the mip part is passed as none.
    glSamplerParameteri(fx->sampler, GL_TEXTURE_MAG_FILTER, GlFilter(s.magFilter, GFXTEXF_NONE));
    glSamplerParameteri(fx->sampler, GL_TEXTURE_WRAP_S, GlAddress(s.addressU));
    glSamplerParameteri(fx->sampler, GL_TEXTURE_WRAP_T, GlAddress(s.addressV));
    return fx;
}

// Gives null for a null effect, a null name or no exact match, which is why the setters need no
// checks of their own. The pointer stays good because params does not change size after Create.
FxParam* Find(ShaderFx* fx, const char* name) {
    if (!fx || !name) return nullptr;
    for (FxParam& p : fx->params)
        if (strcmp(p.desc->name, name) == 0) return &p;
    return nullptr;
}

const FxParam* Find(const ShaderFx* fx, const char* name) {
    return Find(const_cast<ShaderFx*>(fx), name);
}

// Copies up to `count` values from `values` into the start of the parameter.
template <typename T> int Store(std::vector<T>& into, const T* values, size_t count) {
    if (!values && count) return 0;
    // One value stored into a four-float parameter changes the first float and leaves the other
    // three.
    std::copy(values, values + std::min(count, into.size()), into.begin());
    return 1;
}

void ArgbToFloats(uint32_t argb, float* out) {
    out[0] = float(argb >> 16 & 0xFF) / 255.0f;
    out[1] = float(argb >> 8 & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
}

// Program p must already be current, because glUniform calls write to whichever program is in use.
void SendParameters(ShaderFx* fx, const FxProgram& p) {
    for (size_t i = 0; i < fx->params.size(); i++) {
        GLint at = p.locations[i];
        if (at < 0) continue;
        FxParam& param = fx->params[i];
        const FxParamDesc& d = *param.desc;
        GLsizei count = GLsizei(d.count);
        if (d.type == FXPT_TEXTURE) {
            glUniform1i(at, param.unit);
            glActiveTexture(GLenum(GL_TEXTURE0 + param.unit));
            glBindTexture(GL_TEXTURE_2D, param.texture ? param.texture->name : 0);
            glBindSampler(GLuint(param.unit), fx->sampler);
            // Back to unit 0, the device's stage, so later texture calls do not land on an effect
            // unit.
            glActiveTexture(GL_TEXTURE0);
        } else if (d.type == FXPT_INT) {
            glUniform1iv(at, count, param.ints.data());
        } else if (d.rows == 4 && d.columns == 4) {
            // GL_TRUE because the floats are stored row by row, while GL reads columns by default.
            glUniformMatrix4fv(at, count, GL_TRUE, param.floats.data());
        } else if (d.rows == 4 && d.columns == 3) {
            // GL names the shape columns first, so 3x4 means three columns and four rows: the 4 x
            // 3 parameter, 12 floats per matrix.
            glUniformMatrix3x4fv(at, count, GL_TRUE, param.floats.data());
        } else if (d.columns == 1) {
            glUniform1fv(at, count, param.floats.data());
        } else if (d.columns == 2) {
            // count is in array elements, not floats: OffsetX with two columns and a count of 8
            // sends 16 floats.
            glUniform2fv(at, count, param.floats.data());
        } else if (d.columns == 3) {
            glUniform3fv(at, count, param.floats.data());
        } else {
            glUniform4fv(at, count, param.floats.data());
        }
    }
}

// At each draw of a pass: the device states the programs read.
void PrepareDraw(uint32_t fvf) {
    ShaderFx* fx = runningFx;
    // gfxEffectPrepare stays set after a pass ends, so this check turns a leftover call into
    // nothing.
    if (!fx || fx->pass < 0) return;
    const FxProgram& p = fx->programs[fx->passPrograms[fx->technique][size_t(fx->pass)]];
    GfxViewport vp{};
    GfxGetViewport(&vp);
    glUniform4f(p.viewport, float(vp.x), float(vp.y), float(vp.width), float(vp.height));
    glUniform1i(p.rhw, (fvf & GFXFVF_XYZRHW) != 0);
    // 0 tells the program that the alpha test is off; otherwise the device's comparison value goes
    // through unchanged.
    glUniform1i(p.alphaFunc,
                GfxGetRenderState(GFXRS_ALPHATESTENABLE) ? GLint(GfxGetRenderState(GFXRS_ALPHAFUNC)) : 0);
    // The low byte is sent unscaled, as 0 to 255 rather than 0 to 1.
    glUniform1f(p.alphaRef, float(GfxGetRenderState(GFXRS_ALPHAREF) & 0xFF));
    glUniform1i(p.fogApply, GfxGetRenderState(GFXRS_FOGENABLE) != 0);
    float fog[3];
    ArgbToFloats(GfxGetRenderState(GFXRS_FOGCOLOR), fog);
    glUniform3fv(p.fogColor, 1, fog);
}
} // namespace

ShaderFx* FxCreateBuiltin(uint32_t n) {
    return Create(FxBuiltinDesc(n));
}

ShaderFx* FxCreateFromText(const void* text, size_t size) {
    if (!text || size == 0) return nullptr;
    return Create(FxGameEffectDesc());
}

void FxRelease(ShaderFx* fx) {
    if (!fx) return;
    // Releasing an effect inside its own pass must also detach it, or the next draw would use a
    // deleted program and a freed object.
    if (runningFx == fx) {
        runningFx = nullptr;
        gfxEffectProgram = 0;
    }
    if (GfxUseContext()) {
        for (FxProgram& p : fx->programs)
            if (p.program) glDeleteProgram(p.program);
        if (fx->sampler) glDeleteSamplers(1, &fx->sampler);
    }
    delete fx;
}

const char* FxGetName(const ShaderFx* fx) {
    return fx ? fx->desc->name : "";
}

int FxSetTechnique(ShaderFx* fx, const char* name) {
    if (!fx || !name) return 0;
    for (size_t t = 0; t < fx->desc->techniqueCount; t++)
        if (strcmp(fx->desc->techniques[t].name, name) == 0) {
            fx->technique = t;
            return 1;
        }
    return 0;
}

// Until FxSetTechnique succeeds this is the first technique in the description.
const char* FxGetTechnique(const ShaderFx* fx) {
    return fx ? fx->desc->techniques[fx->technique].name : "";
}

bool FxHasTechnique(const ShaderFx* fx, const char* name) {
    if (!fx || !name) return false;
    for (size_t t = 0; t < fx->desc->techniqueCount; t++)
        if (strcmp(fx->desc->techniques[t].name, name) == 0) return true;
    return false;
}

bool FxHasParameter(const ShaderFx* fx, const char* name) {
    return Find(fx, name) != nullptr;
}

// The parameter's type, not the caller, decides how the bytes are read. Only whole values count:
// 10 bytes for a float parameter copy two floats.
int FxSetValue(ShaderFx* fx, const char* name, const void* data, size_t bytes) {
    FxParam* p = Find(fx, name);
    if (!p || p->desc->type == FXPT_TEXTURE || (!data && bytes)) return 0;
    if (p->desc->type == FXPT_INT) {
        size_t n = std::min(bytes / sizeof(int), p->ints.size());
        if (n) memcpy(p->ints.data(), data, n * sizeof(int));
    } else {
        size_t n = std::min(bytes / sizeof(float), p->floats.size());
        if (n) memcpy(p->floats.data(), data, n * sizeof(float));
    }
    return 1;
}

int FxSetFloat(ShaderFx* fx, const char* name, float value) {
    return FxSetFloatArray(fx, name, &value, 1);
}

// Matrix parameters are floats too and pass this check, but here the values are taken packed: 12
// per 4 x 3 matrix, where FxSetMatrixArray reads 16.
int FxSetFloatArray(ShaderFx* fx, const char* name, const float* values, size_t count) {
    FxParam* p = Find(fx, name);
    if (!p || p->desc->type != FXPT_FLOAT) return 0;
    return Store(p->floats, values, count);
}

// A parameter narrower than four columns takes just the leading floats, though the caller still
// passes four.
int FxSetVector(ShaderFx* fx, const char* name, const float* xyzw) {
    return FxSetFloatArray(fx, name, xyzw, 4);
}

int FxSetInt(ShaderFx* fx, const char* name, int value) {
    FxParam* p = Find(fx, name);
    if (!p || p->desc->type != FXPT_INT) return 0;
    return Store(p->ints, &value, 1);
}

int FxSetMatrix(ShaderFx* fx, const char* name, const float* m16) {
    return FxSetMatrixArray(fx, name, m16, 1);
}

int FxSetMatrixArray(ShaderFx* fx, const char* name, const float* m16s, size_t count) {
    FxParam* p = Find(fx, name);
    if (!p || p->desc->type != FXPT_FLOAT || p->desc->rows != 4 || (!m16s && count)) return 0;
    const size_t columns = p->desc->columns;
    count = std::min<size_t>(count, p->desc->count);
    // The source always steps 16 floats per matrix, the parameter 4 * columns. With three columns,
    // matrix 1, row 2, column 1 goes from m16s[25] to floats[19], and the fourth column is
    // dropped.
    for (size_t m = 0; m < count; m++)
        for (size_t r = 0; r < 4; r++)
            for (size_t c = 0; c < columns; c++)
                p->floats[(m * 4 + r) * columns + c] = m16s[m * 16 + r * 4 + c];
    return 1;
}

int FxSetTexture(ShaderFx* fx, const char* name, GfxTexture* texture) {
    FxParam* p = Find(fx, name);
    if (!p || p->desc->type != FXPT_TEXTURE) return 0;
    p->texture = texture;
    return 1;
}

int FxGetFloatArray(const ShaderFx* fx, const char* name, float* out, size_t count) {
    const FxParam* p = Find(fx, name);
    if (!p || p->desc->type != FXPT_FLOAT || (!out && count)) return 0;
    // Asking for 16 floats of a four-float parameter writes four and leaves the rest of out
    // untouched.
    std::copy(p->floats.begin(), p->floats.begin() + ptrdiff_t(std::min(count, p->floats.size())), out);
    return 1;
}

int FxGetInt(const ShaderFx* fx, const char* name, int* out) {
    const FxParam* p = Find(fx, name);
    if (!p || p->desc->type != FXPT_INT || !out) return 0;
    *out = p->ints[0];
    return 1;
}

int FxBegin(ShaderFx* fx, uint32_t* passes) {
    if (!fx || fx->begun || !GfxDeviceExists()) return 0;
    const FxTechniqueDesc& t = fx->desc->techniques[fx->technique];
    fx->saved.clear();
    // Reads the states of every pass before any pass is applied, so the saved values are the
    // caller's. Each state is kept once: a depth-then-colour technique lists 3 + 4 states but
    // saves 4.
    for (size_t i = 0; i < t.passCount; i++)
        for (size_t s = 0; s < t.passes[i].stateCount; s++) {
            uint32_t state = t.passes[i].states[s].state;
            bool known = std::any_of(fx->saved.begin(), fx->saved.end(),
                                     [state](const FxStateDesc& d) { return d.state == state; });
            if (!known) fx->saved.push_back({state, GfxGetRenderState(state)});
        }
    fx->begun = true;
    fx->pass = -1;
    if (passes) *passes = uint32_t(t.passCount);
    return 1;
}

int FxBeginPass(ShaderFx* fx, uint32_t pass) {
    if (!fx || !fx->begun || fx->pass >= 0 || !GfxUseContext()) return 0;
    const FxTechniqueDesc& t = fx->desc->techniques[fx->technique];
    if (pass >= t.passCount) return 0;
    for (size_t s = 0; s < t.passes[pass].stateCount; s++)
        GfxSetRenderState(t.passes[pass].states[s].state, t.passes[pass].states[s].value);
    const FxProgram& p = fx->programs[fx->passPrograms[fx->technique][pass]];
    fx->pass = int(pass);
    // Hooks the effect into the device's draws: PrepareDraw finds the pass through runningFx, so
    // fx->pass is set before this.
    runningFx = fx;
    gfxEffectProgram = p.program;
    gfxEffectPrepare = PrepareDraw;
    glUseProgram(p.program);
    SendParameters(fx, p);
    // Comes last, after the direct GL calls above have changed the program, texture and sampler
    // bindings.
    GfxForgetSentState();
    return 1;
}

int FxEndPass(ShaderFx* fx) {
    if (!fx || fx->pass < 0) return 0;
    // The pass's render states stay in force until FxEnd, so a state set by pass 0 and not by pass
    // 1 still holds in pass 1.
    fx->pass = -1;
    // If another effect has begun a pass since, the hook belongs to that one and must stay.
    if (runningFx == fx) {
        runningFx = nullptr;
        gfxEffectProgram = 0;
    }
    return 1;
}

int FxEnd(ShaderFx* fx) {
    if (!fx || !fx->begun) return 0;
    // A pass left open is closed here first, so the restored states never apply to a draw shaded
    // by it.
    if (fx->pass >= 0) FxEndPass(fx);
    for (const FxStateDesc& s : fx->saved)
        GfxSetRenderState(s.state, s.value);
    fx->saved.clear();
    fx->begun = false;
    return 1;
}
