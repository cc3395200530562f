// Drawing the shots by category: meshes turned to their flight, beams stretched to their
// length, shields on their owner, summoned figures, billboards with their trail tubes, and the
// queued draws of the translucent queue.
#include "battle/shot_draw.h"
#include "battle/shot_common.h"
#include "battle/shot_list.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"

#include <cmath>
#include <vector>

namespace {
// Draws each shot by its category, either at once or through the translucent queue. Plain meshes,
// beams and shields end in MeshStep, which makes that choice itself, while figures are drawn
// directly as skinned models. Billboards, spinners and trail meshes have a tube built from their
// trail points, and when queued they hand over a word that DrawQueuedShot later resolves to the
// shot. A shot must pass through ForgetQueuedShot before it goes away, so that words still in the
// queue find nothing.
const uint16_t SpinnerTrailTexture = 27, TrailMeshTrailTexture = 144;
const float TripleBurstQueueSize = 2000.0f;

// The queue keeps an entry number, not the shot: an entry names its shot until the shot ends.
struct QueuedSlot {
    // Null while the slot is free; its generation is then 0, which QueueWord does not hand out.
    CShot* shot;
    uint32_t generation;
};
std::vector<QueuedSlot> QueuedSlots;
std::vector<uint32_t> FreeSlots;
uint32_t NextGeneration = 1;
// The low 20 bits of a word hold the slot and the 12 above them the generation, so it fits in 32
// bits.
const uint32_t SlotBits = 20;

// A shot takes a slot the first time it is queued and keeps it until ForgetQueuedShot, so queueing
// it again gives the same word. Slot 5 with generation 3 gives 3 * 1048576 + 5 = 3145733.
uintptr_t QueueWord(CShot* s) {
    if (s->queueEntry < 0) {
        uint32_t slot;
        if (!FreeSlots.empty()) {
            slot = FreeSlots.back();
            FreeSlots.pop_back();
        } else {
            slot = uint32_t(QueuedSlots.size());
            QueuedSlots.push_back({nullptr, 0});
        }
        // The generation wraps within 12 bits, from 4095 to 0, and the next line moves it on to 1
        // because 0 marks a free slot.
        NextGeneration = (NextGeneration + 1) & ((1u << (32 - SlotBits)) - 1);
        if (NextGeneration == 0) NextGeneration = 1;
        QueuedSlots[slot] = {s, NextGeneration};
        s->queueEntry = int32_t(slot);
    }
    const QueuedSlot& q = QueuedSlots[size_t(s->queueEntry)];
    return uintptr_t(q.generation) << SlotBits | uintptr_t(s->queueEntry);
}

bool IsTripleBurst(uint8_t t) {
    return t >= 114 && t <= 116;
}

CkldMatrix Translation(const CkldVector3& at) {
    CkldMatrix m;
    m.SetTranslation(&at);
    return m;
}

CkldMatrix Turn(float pitch, float yaw) {
    CkldMatrix m;
    m.SetRotationXYAngles(pitch, yaw);
    return m;
}

void MeshStep(CShot* s, const CkldMatrix& world) {
    const tag_KLDSHOTPARAM& p = s->param;
    if (p.queued)
        QueueMeshAlpha(&s->position, &world, p.radius, s->alpha, p.blendMode, p.drawId);
    else
        DrawMeshAlpha(&world, s->alpha, p.drawId);
}

void Billboard(CShot* s, float scale) {
    const CCameraRecord* camera = GetCurrentCamera();
    if (!camera || !s->trail.points) return;
    CkldMatrix size;
    size.SetScalingUniform(scale);
    // Scale comes first, then the turn to the camera, then the move to the newest use of the first
    // trail point, so the sprite grows about its own centre.
    const CkldMatrix world = size * *camera->GetBillboardMatrix() * Translation(s->trail.points[0]);
    DrawSprite3D(&world, nullptr, 0xFFFFFFFF, s->param.drawId);
}

void DrawTube(CShot* s, uint32_t rule, uint16_t texture) {
    CShotBuffer* vb = GetShotTubeVertexBuffer();
    CShotBuffer* ib = GetShotTubeIndexBuffer();
    if (!vb || !ib) return;
    CShotTubeVertex* vertices = reinterpret_cast<CShotTubeVertex*>(vb->data);
    uint32_t triangles = 0;
    // Every tube is built in the same shared vertex memory and drawn from it straight away, so the
    // contents last only until the next tube.
    const uint32_t count = BuildShotTubeVertices(s, rule, vertices, &triangles);
    const CTextureRecord* tex = GetTexture(texture);
    if (!triangles || !tex) return;
    CkldMatrix identity;
    // The vertices are already in world space, so the world matrix must not move them again.
    identity.SetIdentity();
    SetWorldMatrix(&identity);
    GfxSetVertexFormat(vb->format);
    GfxSetTexture(0, tex->texture);
    SetDeviceRenderState(GFXRS_LIGHTING, 0);
    GfxDrawIndexedPrimitiveUP(GFXPT_TRIANGLELIST, count, triangles,
                              reinterpret_cast<const uint16_t*>(ib->data), vertices, sizeof(CShotTubeVertex));
    // Lighting is left on afterwards, whatever it was before the tube.
    SetDeviceRenderState(GFXRS_LIGHTING, 1);
}

void SelectFigureTechnique(uint8_t shaderLevel) {
    ShaderFx* fx = GetPackEffect(0);
    // Levels above 1 keep the technique already selected.
    if (!fx || shaderLevel > 1) return;
    FxSetTechnique(fx, shaderLevel == 0 ? "Version_20" : "Version_11");
}

void DrawFigure(CShot* s, uint8_t shaderLevel) {
    const tag_KLDSHOTPARAM& p = s->param;
    if (p.drawId == SHOT_NO_INSTANCE) return;
    SelectFigureTechnique(shaderLevel);
    const float yaw = ShotYaw(s->direction) + 180.0f;
    // Turns are multiplied in ahead of this translation so that the model rotates about its own
    // origin. The plain figure gets no turn, the walker only yaw so it stays upright, and the
    // summoned ones pitch as well.
    CkldMatrix world = Translation(s->position);
    uint16_t skin = 2;
    if (p.category == SHOT_CAT_FIGURE) {
        skin = 0;
    } else if (p.category == SHOT_CAT_WALKER) {
        CkldMatrix turn;
        turn.SetRotationY(yaw);
        world = turn * world;
        skin = 1;
    } else {
        world = Turn(ShotTruePitch(s->direction), yaw) * world;
    }
    DrawSkinMesh(&world, p.drawId, 0.0, skin);
}
} // namespace

uint32_t BuildShotTubeVertices(const CShot* s, uint32_t rule, CShotTubeVertex* out, uint32_t* triangles) {
    const ShotTrail& t = s->trail;
    *triangles = 0;
    if (!t.points || !t.angles || t.count == 0) return 0;
    // The cap keeps the output within the caller's room. A single point still yields 4 vertices
    // but 0 triangles, and DrawTube then draws nothing.
    const uint32_t count =
        t.count < uint32_t(SHOT_TUBE_RINGS) ? uint32_t(t.count) : uint32_t(SHOT_TUBE_RINGS);
    const CkldVector3* corners = GetShotTubeCorners();
    float width = s->param.radius;
    for (uint32_t i = 0; i < count; ++i) {
        const CkldMatrix turn = Turn(t.angles[i].x, t.angles[i].y);
        // The divisor uses the full trail count, not the capped one. With 9 points v runs from
        // 0.05 to 0.85; with 20 the last would be about 0.955 and is held to 0.95.
        const float v =
            rule == SHOT_TUBE_ALONG ? std::fmin(float(i) / float(t.count + 1) + 0.05f, 0.95f) : float(i & 1);
        for (uint32_t c = 0; c < 4; ++c) {
            const CkldVector3 p = t.points[i] + (corners[c] * width).Transformed(turn);
            out[i * 4 + c] = {p.x, p.y, p.z, corners[c].x >= 0.0f ? 1.0f : 0.0f, v};
        }
        // The width compounds per point: radius 10 with taper 0.9 gives 10, 9, 8.1.
        width *= t.taper;
    }
    *triangles = (count - 1) * 8;
    return count * 4;
}

void ForgetQueuedShot(CShot* s) {
    if (s->queueEntry < 0 || size_t(s->queueEntry) >= QueuedSlots.size()) return;
    // Generation 0 no longer matches any word made for this shot, so entries left in the queue are
    // passed over.
    QueuedSlots[size_t(s->queueEntry)] = {nullptr, 0};
    FreeSlots.push_back(uint32_t(s->queueEntry));
    // The reset makes a second call return early; otherwise the slot would enter the free list
    // twice and be given to two shots.
    s->queueEntry = -1;
}

void DrawShots(uint8_t shaderLevel) {
    CShot* head = GetShotListHead();
    if (!head) return;
    // The head and the last node are list ends, not shots: the walk starts after the one and stops
    // at the node with no next.
    for (CShot* s = head->next; s && s->next; s = s->next)
        s->Draw(shaderLevel);
}

void DrawQueuedShot(uintptr_t word) {
    const size_t slot = size_t(word & ((uintptr_t(1) << SlotBits) - 1));
    const uint32_t generation = uint32_t(word >> SlotBits);
    // A reused slot carries a newer generation, so a word from its former shot is ignored instead
    // of drawing the new one.
    if (slot >= QueuedSlots.size() || QueuedSlots[slot].generation != generation || !QueuedSlots[slot].shot)
        return;
    QueuedSlots[slot].shot->DrawQueued();
}

void CShot::Draw(uint8_t shaderLevel) {
    const tag_KLDSHOTPARAM& p = param;
    switch (p.category) {
    case SHOT_CAT_MESH:
    case SHOT_CAT_MARKER:
        return MeshStep(this,
                        Turn(ShotPitch(direction), ShotYaw(direction) + 180.0f) * Translation(position));
    case SHOT_CAT_BEAM: {
        CkldMatrix size;
        const CkldVector3 scale = CkldVector3::Make(p.radius, p.radius, step.Length());
        size.SetScaling(&scale);
        // The mesh is turned along the reversed step. A step of (0, 0, -50) gives yaw 0, pitch 0
        // and a z scale of 50.
        const CkldVector3 n = step.Negated();
        const CkldMatrix world = size * Turn(-ShotTruePitch(n), ShotYaw(n)) * Translation(position);
        if (CEffectInstance* e = Effect(0)) {
            const CkldVector3 tip = position + step;
            // Set from the present step, so the effect sits where the beam is drawn to end even
            // after a clash has cut it.
            e->SetPosition(&tip);
        }
        return MeshStep(this, world);
    }
    case SHOT_CAT_SHIELD: {
        CChara* o = owner;
        if (!o) return;
        CkldVector3 at = o->position;
        // The owner's hit sphere 2 is preferred as the centre, with the plain position used when
        // it has none.
        if (const CkldVector3* c = o->GetHitSphereCentre(2)) at = *c;
        // Drawing also writes to the owner, recording this shield as its first shot entry.
        o->shots[0] = this;
        CkldMatrix turn;
        turn.SetRotationXY(o->GetFacing());
        return MeshStep(this, turn * Translation(at));
    }
    case SHOT_CAT_FIGURE:
    case SHOT_CAT_WALKER:
    case SHOT_CAT_SUMMON:
    case SHOT_CAT_SUMMON_RUN:
        return DrawFigure(this, shaderLevel);
    case SHOT_CAT_SPINNER:
        if (trail.points && trail.angles) {
            CkldMatrix spin;
            // 720 degrees per unit of lifetime means that a change of 0.25 turns the mesh by 180.
            spin.SetRotationAngles(trail.angles[0].x, trail.angles[0].y, p.lifetime * 720.0f);
            const CkldMatrix world = spin * Translation(trail.points[0]);
            DrawMesh(&world, p.drawId);
        }
        break;
    case SHOT_CAT_TRAIL_MESH:
        if (trail.points) {
            const CkldMatrix world =
                Turn(ShotPitch(direction), ShotYaw(direction) + 180.0f) * Translation(trail.points[0]);
            DrawMesh(&world, p.drawId);
        }
        break;
    case SHOT_CAT_BILLBOARD:
        break;
    default:
        return;
    }
    // Spinner and trail meshes are already drawn by now, so only the tube is queued for them;
    // unqueued, they get no tube at all.
    if (p.queued) {
        QueueCallback(&position, IsTripleBurst(p.type) ? TripleBurstQueueSize : p.radius, DrawQueuedShot,
                      QueueWord(this));
    } else if (p.category == SHOT_CAT_BILLBOARD) {
        Billboard(this, p.radius + 0.5f);
        DrawTube(this, SHOT_TUBE_ALTERNATE, uint16_t(p.drawId + 1));
    }
}

void CShot::DrawQueued() {
    const tag_KLDSHOTPARAM& p = param;
    // The queue runs this later, after other draws, so the shot's blend mode has to be set here.
    SetBlendMode(p.blendMode);
    const bool billboard = p.category == SHOT_CAT_BILLBOARD;
    // The triple burst types draw their tube alone. Types 49 and 50 use the bare radius, so a
    // radius of 2 gives scale 2 there and 2.5 for the others.
    if (billboard && !IsTripleBurst(p.type))
        Billboard(this, p.type == 49 || p.type == 50 ? p.radius : p.radius + 0.5f);
    const uint16_t texture = billboard                           ? uint16_t(p.drawId + 1)
                             : p.category == SHOT_CAT_TRAIL_MESH ? TrailMeshTrailTexture
                                                                 : SpinnerTrailTexture;
    DrawTube(this, SHOT_TUBE_ALONG, texture);
}
