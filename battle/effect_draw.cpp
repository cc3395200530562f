// Effect drawing: which states of which emitters are drawn, with what matrix and colour, and
// whether they go to the translucent queue or straight to the device.
#include "battle/effect_draw.h"
#include "battle/effect_table.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/quad_geometry.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "platform/gfx/effect.h"

#include <cmath>

namespace {
CkldMatrix Translation(const CkldVector3& v) {
    CkldMatrix m;
    m.SetTranslation(&v);
    return m;
}
CkldMatrix Rotation(const CkldVector3& angles) {
    CkldMatrix m;
    m.SetRotation(&angles);
    return m;
}
CkldMatrix Identity() {
    CkldMatrix m;
    m.SetIdentity();
    return m;
}
// The inverse of a pure rotation.
CkldMatrix Transposed(const CkldMatrix& r) {
    CkldMatrix t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t.m[i * 4 + j] = r.m[j * 4 + i];
    return t;
}

uint8_t ClampByte(float v) {
    // The negated test also sends NaN to 0; converting a NaN or an out-of-range float to a byte
    // would be undefined.
    return !(v > 0.0f) ? 0 : v >= 255.0f ? 255 : uint8_t(v);
}

bool IsKindTwoBillboard(const tag_KLDEFCEMITTER* e) {
    return e->billboard && e->kind == EFC_KIND_TEXTURE;
}

CkldMatrix ScaleOf(const tag_KLDEFCEMITTER* e, const CEffectEmitterState* s) {
    // FillEffectRibbons already uses the scale as the ribbon's half width, so scaling the matrix
    // too would apply it twice.
    if (e->flags & EFC_PATH) return Identity();
    CkldMatrix m;
    m.SetScaling(&s->scale);
    return m;
}

// Draws or queues one element with matrix m.
void DrawElement(CEffectInstance* inst, uint8_t index, const tag_KLDEFCEMITTER* e,
                 const CEffectEmitterRuntime* rt, const CEffectEmitterState* s, const CkldMatrix& m,
                 uint32_t colour, const CkldVector3* points, uint16_t particle) {
    if (e->kind == EFC_KIND_MESH) {
        const CMeshRecord* mesh = GetMesh(e->resourceId);
        if (!mesh) return;
        uint32_t materials = mesh->GetMaterialCount() < 8 ? mesh->GetMaterialCount() : 8;
        if (!e->queue) {
            SetBlendMode(e->blendMode);
            DrawEffectMeshNow(&m, colour, s, materials, e->resourceId);
            SetBlendMode(1);
            return;
        }
        float big = std::fmax(s->scale.x, std::fmax(s->scale.y, s->scale.z));
        // Centre and radius both grow with the largest axis scale: a scale of (1, 3, 2) turns a
        // radius of 5 into 15.
        CkldVector3 depth = e->centre * big;
        if (particle == 0xFFFF)
            depth += inst->position + s->position;
        else
            depth += CkldVector3::Make(m.m[12], m.m[13], m.m[14]);
        float uv[2] = {s->offsetU, s->offsetV};
        QueueMeshFx(&depth, &m, e->radius * big, colour, s->textureMap, materials, uv, e->blendMode,
                    e->resourceId);
        return;
    }
    if (e->kind != EFC_KIND_TEXTURE) return;
    // A textured element whose texture is missing is skipped.
    if (!GetTexture(e->resourceId)) return;
    if (e->flags & EFC_PATH) {
        if (!e->queue) {
            SetBlendMode(e->blendMode);
            DrawEffectRibbons(&m, inst, e, rt, points);
            SetBlendMode(1);
        } else {
            // Queues the matrix, the instance and the two indices but no vertices;
            // DrawQueuedEmitter lays the ribbons out when the element is drawn.
            QueueEffectElement(&m, inst, e->blendMode, index, particle);
        }
        return;
    }
    TexelRect rect{};
    const TexelRect* r = nullptr;
    if (e->frames && e->frameCount) {
        const tag_KLDEFCFRAME& f = e->frames[EffectFrameIndex(e, inst->time)];
        rect = TexelRect{f.left, f.top, f.right, f.bottom};
        r = &rect;
    }
    if (!e->queue) {
        SetBlendMode(e->blendMode);
        DrawEffectSpriteNow(&m, r, colour, e->resourceId);
        SetBlendMode(1);
    } else {
        QueueSprite3D(&m, 0.0f, r, colour, e->blendMode, e->resourceId);
    }
}
} // namespace

void BuildEffectRibbonIndices(uint16_t* out) {
    uint16_t* p = out;
    for (int r = 0; r < 6; ++r) {
        for (int q = 0; q < 49; ++q) {
            // Ribbon r owns vertices 100r to 100r + 99, in pairs across its width, the layout
            // FillEffectRibbons writes. Quad 3 of ribbon 1 uses 106 to 109. The output buffer must
            // hold all 6 x 49 quads.
            uint16_t a = uint16_t(100 * r + 2 * q);
            p = WriteTwoSidedQuad(p, a, uint16_t(a + 1), uint16_t(a + 2), uint16_t(a + 3));
        }
    }
}

uint32_t EffectFrameIndex(const tag_KLDEFCEMITTER* e, float t) {
    if (!e->frameCount) return 0;
    float len = e->end - e->start;
    if (!(len > 0.0f)) return 0;
    // Each frame gets an equal share of the window: from 1 to 3 with 4 frames a frame lasts 0.5,
    // so t = 2.2 gives 2.4 and frame 2. At t = 3 the result 4 is held to the last frame, 3.
    float k = (t - e->start) / (len / float(e->frameCount));
    if (!(k > 0.0f)) return 0;
    uint32_t last = e->frameCount - 1u;
    return k >= float(last) ? last : uint32_t(k);
}

uint32_t FillEffectRibbons(CEffectRibbonVertex* out, const tag_KLDEFCEMITTER* e, const CEffectEmitterState* s,
                           const CkldVector3* points, float t, float k, float texW, float texH) {
    if (!out || !e || !s || !points) return 0;
    // A ribbon uses v + 2 pairs and v can reach n, so n must not exceed 48 to stay inside its 100
    // vertices. The points array must hold n + 1 entries, since points[v] is read for the growing
    // end.
    uint32_t n = e->segments > EFC_MAX_SEGMENTS ? uint32_t(EFC_MAX_SEGMENTS) : e->segments;
    uint32_t ribbons = e->ribbonCount > EFC_MAX_RIBBONS ? uint32_t(EFC_MAX_RIBBONS) : e->ribbonCount;
    float len = e->end - e->start;
    if (!(len > 0.0f) || ribbons == 0) return 0;
    float progress = (t - e->start) / len;
    // No progress yet (or a window already past): nothing to lay out, and no division by 0.
    if (!(progress > 0.0f) || progress > 1.0f) return 0;
    // v counts the finished segments and f is the grown part of the next. With n = 4 and a window
    // from 0 to 10 a segment takes 2; at t = 5 reach is 2.5, v is 2 and f is 0.5. At the window's
    // end v is held at 4 and f is 1.
    float reach = float(n + 1) * progress;
    uint32_t v = reach >= float(n) ? n : uint32_t(reach);
    float segment = len / float(n + 1);
    float f = ((t - e->start) - segment * float(v)) / segment;
    float uL = 0, uR = 1, vT = 0, vStep = 1.0f / reach;
    if (e->frames && e->frameCount && texW > 0 && texH > 0) {
        const tag_KLDEFCFRAME& fr = e->frames[EffectFrameIndex(e, t)];
        uL = float(fr.left) / texW;
        uR = float(fr.right) / texW;
        vT = float(fr.top) / texH;
        vStep = (float(fr.bottom) / texH - vT) / reach;
    }
    float a = float(s->alpha);
    // The alpha lost per segment of age: 200 with a trailAlpha of 0.75 gives 50.
    float fade = float(ClampByte(a - e->trailAlpha * a));
    float w = s->scale.x;
    uint32_t rgb = uint32_t(s->red) << 16 | uint32_t(s->green) << 8 | s->blue;
    auto colour = [&](float alpha) { return uint32_t(ClampByte(alpha)) << 24 | rgb; };
    for (uint32_t r = 0; r < ribbons; ++r) {
        // Half a turn is shared out, because a ribbon reaches to both sides of the axis: three
        // ribbons stand at 0, 60 and 120 degrees.
        float angle = float(r) * 180.0f / float(ribbons) * kDegToRad;
        CkldVector3 left = CkldVector3::Make(-w * std::cos(angle), 0, -w * std::sin(angle));
        CkldVector3 right = left.Negated();
        CEffectRibbonVertex* pair = out + 100 * r;
        auto put = [&](uint32_t q, const CkldVector3& l, const CkldVector3& rr, float alpha, float vv) {
            pair[2 * q] = CEffectRibbonVertex{l.x, l.y, l.z, colour(alpha), uL, vv};
            pair[2 * q + 1] = CEffectRibbonVertex{rr.x, rr.y, rr.z, colour(alpha), uR, vv};
        };
        // Alpha falls from the growing end back to the start. With a = 200, fade = 50, v = 2 and f
        // = 0.5 the pairs get 75, 125, 175 and 200 before k is applied; fmin keeps the result from
        // going below zero.
        put(0, left, right, (a - std::fmin(a, fade * (float(v) + f))) * k, vT);
        for (uint32_t i = 0; i < v; ++i)
            put(i + 1, points[i] + left, points[i] + right,
                (a - std::fmin(a, fade * (float(v - 1 - i) + f))) * k, vT + float(i) * vStep);
        // Pair v is the last finished one and has just been written; the growing end lies the
        // share f of the way from it to points[v].
        CkldVector3 pl = CkldVector3::Make(pair[2 * v].x, pair[2 * v].y, pair[2 * v].z);
        CkldVector3 pr = CkldVector3::Make(pair[2 * v + 1].x, pair[2 * v + 1].y, pair[2 * v + 1].z);
        CkldVector3 hl = pl + (points[v] + left - pl) * f;
        CkldVector3 hr = pr + (points[v] + right - pr) * f;
        put(v + 1, hl, hr, a * k, vT + float(v) * vStep);
    }
    // The count is per ribbon: v + 1 quads, each with two triangles for either side.
    return 4 * (v + 1);
}

CkldMatrix EffectElementMatrix(const CEffectInstance* inst, const tag_KLDEFCEMITTER* e,
                               const CEffectEmitterState* s, const CkldMatrix* billboard) {
    CkldVector3 at = s->position;
    bool orient = e->particleFlag && (e->motion & EFC_ORIENT);
    // A textured billboard gets no direction rotation in d below, as that would turn it away from
    // the camera, so its offset is turned here instead.
    if (IsKindTwoBillboard(e) || orient) at.Transform(Rotation(inst->direction));
    CkldMatrix r = Rotation(s->rotation);
    if (e->billboard && billboard) r = r * *billboard;
    CkldMatrix d = IsKindTwoBillboard(e) ? Translation(inst->position)
                                         : Rotation(inst->direction) * Translation(inst->position);
    // Reads left to right: the element turns about its own origin, moves to its offset, then takes
    // the effect's direction and place.
    return r * Translation(at) * d;
}

CkldMatrix EffectParticleMatrix(const CEffectInstance* inst, const tag_KLDEFCEMITTER* e,
                                const CEffectEmitterState* s, const CkldMatrix* billboard,
                                const CkldVector3& p) {
    CkldMatrix w = EffectElementMatrix(inst, e, s, billboard);
    CkldMatrix sc = ScaleOf(e, s);
    if (!(e->motion & EFC_ORIENT)) return sc * w * Translation(p);
    CkldMatrix rd = Rotation(inst->direction);
    CkldVector3 q = (e->motion & EFC_SPIN_Y) ? p.Transformed(rd) : p;
    // Aims the element along its offset, in degrees: q = (1, 0, 0) gives yaw 90 and pitch 0, q =
    // (0, 1, 0) gives yaw 0 and pitch 90.
    float yaw = std::atan2(q.x, q.z) / kDegToRad;
    float pitch = std::atan2(q.y, std::sqrt(q.x * q.x + q.z * q.z)) / kDegToRad;
    CkldMatrix o;
    o.SetRotationXYAngles(-pitch, yaw);
    if (!(e->motion & EFC_SPIN_Y)) o = o * rd;
    // The transpose is there to cancel a direction rotation that w brings along, since o already
    // accounts for the direction.
    return sc * o * Transposed(rd) * w * Translation(p.Transformed(rd));
}

void DrawEffectRibbons(const CkldMatrix* world, const CEffectInstance* inst, const tag_KLDEFCEMITTER* e,
                       const CEffectEmitterRuntime* rt, const CkldVector3* points) {
    const CTextureRecord* tex = GetTexture(e->resourceId);
    CEffectRibbonVertex* vertices = GetEffectVertexBuffer();
    if (!tex || !points || !vertices) return;
    uint32_t triangles = FillEffectRibbons(vertices, e, &rt->current, points, inst->time, inst->alpha,
                                           float(tex->GetWidth()), float(tex->GetHeight()));
    if (!triangles) return;
    // Must match the limit in FillEffectRibbons, or ribbons that were not filled would be drawn.
    uint32_t ribbons = e->ribbonCount > EFC_MAX_RIBBONS ? uint32_t(EFC_MAX_RIBBONS) : e->ribbonCount;
    DrawEffectRibbonsNow(world, vertices, ribbons, triangles, e->resourceId);
}

void CEffectInstance::Draw() {
    // The followed vectors are read anew on each call, so what they point to must still exist
    // whenever the effect is drawn.
    if (followPosition) position = *followPosition;
    if (followDirection) direction = *followDirection;
    if (!definition) return;
    const CCameraRecord* camera = GetCurrentCamera();
    const CkldMatrix* billboard = camera ? camera->GetBillboardMatrix() : nullptr;
    for (uint32_t i = 0; i < definition->emitterCount; ++i) {
        const tag_KLDEFCEMITTER* e = &definition->emitters[i];
        if (!(e->start <= time && time <= e->end)) continue;
        const CEffectEmitterRuntime* rt = &emitters[i];
        uint32_t states = 1 + (rt->trail ? e->segments : 0);
        for (uint32_t j = 0; j < states; ++j) {
            const CEffectEmitterState* s = j == 0 ? &rt->current : &rt->trail[j - 1];
            // The trail counts as filled from the front: the first past state with zero alpha ends
            // the loop.
            if (j > 0 && s->alpha == 0) break;
            float shown = float(s->alpha) * alpha;
            uint32_t a = shown >= 255.0f ? 255 : shown > 0.0f ? uint32_t(shown) : 0;
            // A final alpha of 0 or 1 is not worth drawing: 3 at an instance alpha of 0.5 gives 1
            // and is skipped.
            if (a <= 1) continue;
            uint32_t colour = a << 24 | uint32_t(s->red) << 16 | uint32_t(s->green) << 8 | s->blue;
            if (!rt->particles) {
                CkldMatrix m = ScaleOf(e, s) * EffectElementMatrix(this, e, s, billboard);
                // 0xFFFF stands for no particle, so real particle numbers must stay below it.
                DrawElement(this, uint8_t(i), e, rt, s, m, colour, rt->pathPoints, 0xFFFF);
                continue;
            }
            for (uint32_t p = 0; p < e->particleCount; ++p) {
                const CEffectParticle& part = rt->particles[p];
                // Afterimage j of a particle sits at its past offset j - 1.
                CkldVector3 at = j == 0 ? part.offset : part.points ? part.points[j - 1] : part.offset;
                CkldMatrix m = EffectParticleMatrix(this, e, s, billboard, at);
                DrawElement(this, uint8_t(i), e, rt, s, m, colour, part.points, uint16_t(p));
            }
        }
    }
}

void CEffectInstance::DrawQueuedEmitter(const CkldMatrix* world, uint8_t emitter, uint16_t particle) {
    if (!definition || emitter >= definition->emitterCount || !world) return;
    const tag_KLDEFCEMITTER* e = &definition->emitters[emitter];
    const CEffectEmitterRuntime* rt = &emitters[emitter];
    const CkldVector3* points = rt->pathPoints;
    if (particle != 0xFFFF) {
        if (!rt->particles || particle >= e->particleCount) return;
        // The same choice of points as in Draw: the particle's own, else the emitter's path.
        points = rt->particles[particle].points;
    }
    DrawEffectRibbons(world, this, e, rt, points);
}

int InitEffectSystem() {
    // Stops at the first failure and returns 0, so the list is set up only once definitions and
    // buffers exist.
    if (!LoadBuiltinEffect(FX_EFFECTS)) return 0;
    if (!CreateEffectBuffers()) return 0;
    InitEffectList();
    return 1;
}

void ReleaseEffectSystem() {
    // Instances go first because they point into the definitions, which Draw reads through.
    ReleaseEffectList();
    FreeAllEffectDefinitions();
    ReleaseEffectBuffers();
}
