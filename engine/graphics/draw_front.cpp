// Sprite and mesh draws by id, and the queue's view of the tables.
#include "engine/graphics/draw_front.h"

#include "engine/graphics/render_queue.h"
#include "engine/graphics/resource_tables.h"

void DrawSprite(float x, float y, const TexelRect* rect, uint32_t colour, int mirror, uint16_t id) {
    if (CTextureRecord* t = GetTexture(id)) DrawTextureQuad(t, x, y, rect, colour, mirror);
}
void DrawSprite3D(const CkldMatrix* world, const TexelRect* rect, uint32_t colour, uint16_t id) {
    if (CTextureRecord* t = GetTexture(id)) t->DrawQuad3D(world, rect, colour);
}
void DrawSpriteStretched(const TexelRect* dest, const TexelRect* rect, uint32_t colour, int mirror,
                         uint16_t id) {
    if (CTextureRecord* t = GetTexture(id)) t->DrawQuadStretched(dest, rect, colour, mirror);
}
void DrawSpriteScaled(float x, float y, const TexelRect* rect, float scale, uint32_t colour, int mirror,
                      int centred, uint16_t id) {
    if (CTextureRecord* t = GetTexture(id)) t->DrawQuadScaled(x, y, rect, scale, colour, mirror, centred);
}
void DrawSpriteScaledXY(float x, float y, const TexelRect* rect, float scaleX, float scaleY, uint32_t colour,
                        int mirror, int centreX, int centreY, uint16_t id) {
    if (CTextureRecord* t = GetTexture(id))
        t->DrawQuadScaledXY(x, y, rect, scaleX, scaleY, colour, mirror, centreX, centreY);
}
void DrawSpriteRotated(float x, float y, const TexelRect* rect, float degrees, uint32_t colour, int mirror,
                       uint16_t id) {
    if (CTextureRecord* t = GetTexture(id)) t->DrawQuadRotated(x, y, rect, degrees, colour, mirror);
}
void DrawSpriteRotatedScaled(float x, float y, const TexelRect* rect, float scale, float degrees,
                             uint32_t colour, int mirror, int verticalMirror, uint16_t id) {
    if (CTextureRecord* t = GetTexture(id))
        t->DrawQuadRotatedScaled(x, y, rect, scale, degrees, colour, mirror, verticalMirror);
}
void DrawMesh(const CkldMatrix* world, uint16_t id) {
    if (CMeshRecord* m = GetMesh(id)) m->Draw(world);
}
void DrawMeshAlpha(const CkldMatrix* world, uint8_t alpha, uint16_t id) {
    if (CMeshRecord* m = GetMesh(id)) m->DrawAlpha(world, alpha);
}
void DrawMeshTinted(const CkldMatrix* world, uint32_t colour, uint16_t id) {
    if (CMeshRecord* m = GetMesh(id)) m->DrawTinted(world, colour);
}

void InstallResourceTableQueueSources() {
    CRenderQueueSources s{};
    s.textureCount = [] { return uint32_t(GetTextureTableCount()); };
    s.getTexture = GetTexture;
    s.meshCount = [] { return uint32_t(GetMeshTableCount()); };
    s.meshExists = [](uint16_t id) { return GetMesh(id) != nullptr; };
    s.drawMeshAlpha = [](uint16_t id, const CkldMatrix* world, uint8_t alpha) {
        DrawMeshAlpha(world, alpha, id);
    };
    SetRenderQueueSources(&s);
}
