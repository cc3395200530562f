// Scene objects: construction, the per-frame update and composition, drawing, textures and
// the search by name.
#include "ui/scene_object.h"

#include "ui/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CSceneObject::CSceneObject(const char* objectName, CSceneObjectList* owner) : ownerList(owner) {
    if (objectName) SetName(objectName);
    InitTracks();
    children = new CSceneObjectList;
}

// The texture pointer is shared with the source, while the children are cloned. The copy keeps the
// source's ownerList, so whoever puts it into another list must set that pointer, as the loop
// below does for the cloned children. Deeper levels are handled by the children's own copy
// constructors.
CSceneObject::CSceneObject(const CSceneObject& source)
    : CResourceBase(source), block(source.block), animated(source.animated), world(source.world),
      fit(source.fit), parentCopy(source.parentCopy), texture(source.texture), position(source.position),
      rotation(source.rotation), scaling(source.scaling), colour(source.colour), rect(source.rect),
      ownerList(source.ownerList) {
    // A nameless source has no buffer to copy.
    if (!source.name) {
        FreeAligned(name);
        name = nullptr;
    }
    textureName.Copy(source.textureName);
    children = source.children ? new CSceneObjectList(*source.children) : new CSceneObjectList;
    if (children)
        for (uint32_t i = 0; i < children->count; i++)
            if (children->items[i]) children->items[i]->ownerList = children;
}

// Update multiplies the scale and colour tracks into the base state, so their neutral value is 1,
// where the added tracks need 0. The track names are stored in the scene file and replaced by the
// stored ones on reading.
void CSceneObject::InitTracks() {
    block.base = CSpriteState();
    position.SetName("Position");
    rotation.SetName("Rotation");
    scaling.SetName("Scaling");
    colour.SetName("Color");
    rect.SetName("Rect");
    position.interpolator = InterpolateLineCurve;
    scaling.interpolate = colour.interpolate = rect.interpolate = 0;
    scaling.currentValue = CkldVector3::Make(1.0f, 1.0f, 1.0f);
    colour.currentValue = CkldVector4::Make(1.0f, 1.0f, 1.0f, 1.0f);
}

// Used by both Release and the destructor. Clearing children keeps the second run from destroying
// the list twice and lets AppendChild make a new one after a Release.
void CSceneObject::FreeOwn() {
    textureName.Clear();
    position.Release();
    rotation.Release();
    scaling.Release();
    colour.Release();
    rect.Release();
    DestroyObject(children);
    children = nullptr;
}

uint32_t CSceneObject::Release() {
    FreeOwn();
    return CResourceBase::Release();
}

// SetAt at index count appends. After false the child is not held by the list and remains the
// caller's to destroy, as ReadRecord does.
bool CSceneObject::AppendChild(CSceneObject* child) {
    if (!children && !(children = new CSceneObjectList)) return false;
    child->ownerList = children;
    return children->SetAt(child, children->count) != 0;
}

// The children's results are dropped here, unlike in Update, so a failing descendant does not
// reach the scene's Init.
uint32_t CSceneObject::Init(uintptr_t argument) {
    if (children)
        for (uint32_t i = 0; i < children->count; i++)
            if (children->items[i]) children->items[i]->Init(argument);
    return 1;
}

// The time is read from the block and not advanced here, so the tracks stand still until someone
// changes block.time. Children are updated with their own times and modes.
uint32_t CSceneObject::Update(uintptr_t argument) {
    CkldLine l;
    CkldVector3 r, s;
    CkldVector4 c;
    CRect rc;
    const float t = block.time;
    const uint32_t mode = block.mode;
    position.Evaluate(t, &l, mode, position.interpolator);
    rotation.Evaluate(t, &r, mode, rotation.interpolator);
    scaling.Evaluate(t, &s, mode, scaling.interpolator);
    colour.Evaluate(t, &c, mode, colour.interpolator);
    rect.Evaluate(t, &rc, mode, rect.interpolator);
    // Only parts of the track values are used: the end point of the position line, x and y of the
    // scaling and z of the rotation.
    animated.position = l.end;
    animated.scale = CkldVector2::Make(s.x, s.y);
    animated.rotation = r.z;
    animated.colour = c;
    animated.rect = rc;

    const CSpriteState& b = block.base;
    // World is rebuilt from scratch, which discards the previous composition. Position, rotation
    // and rectangle add up, scale and colour multiply: a base scale of 2 with a track value of 0.5
    // gives 1. It stays relative to the parent until ComposeTransform runs.
    world.position = b.position + animated.position;
    world.scale = CkldVector2::Make(b.scale.x * animated.scale.x, b.scale.y * animated.scale.y);
    world.rotation = b.rotation + animated.rotation;
    world.colour = b.colour * animated.colour;
    world.rect = b.rect + animated.rect;

    uint32_t result = 1;
    if (children)
        for (uint32_t i = 0; i < children->count; i++)
            if (children->items[i]) result &= children->items[i]->Update(argument);
    return result;
}

// Works on world in place, so a second call without an Update between would apply the parent
// twice. The own state is finished before the recursion because the children receive it as their
// parent.
uint32_t CSceneObject::ComposeTransform(const CSpriteState* parent, const CSpriteState* scene,
                                        uint32_t scaleToScreen, uint32_t keepAspect) {
    if (!parent || !scene) return 0;
    fit = *scene;
    parentCopy = *scene;
    // With scale-to-screen off the fitted scale is 1. With the aspect kept, a scene scale of (2,
    // 1.5) gives a top-level object 1.5 on both axes. Otherwise the scene's scale stays as copied.
    if (scaleToScreen == 0)
        fit.scale = CkldVector2::Make(1.0f, 1.0f);
    else if (keepAspect != 0)
        fit.scale.x = fit.scale.y = std::min(parent->scale.x, parent->scale.y);
    // A top-level object is composed with the scene's fitted state.
    const CSpriteState q = parent == scene ? fit : *parent;

    CSpriteState& w = world;
    // The offset is scaled first, then turned about the parent's origin, then moved by its
    // position. With a parent at (100, 50), scale 2 and rotation 90 degrees, (10, 0) becomes (20,
    // 0), then (0, 20) and finally (100, 70). Depth is only added.
    const float x = w.position.x * q.scale.x, y = w.position.y * q.scale.y;
    const float a = q.rotation * kDegToRad;
    const float sa = std::sin(a), ca = std::cos(a);
    w.position.x = x * ca - y * sa + q.position.x;
    w.position.y = x * sa + y * ca + q.position.y;
    w.position.z = w.position.z + q.position.z;
    w.scale.x *= q.scale.x;
    w.scale.y *= q.scale.y;

    // Plain stretching leaves the fitted scale equal to the scene's, so there is no spare room to
    // share out. Otherwise a scene 640 wide with scale 2 and fitted scale 1.5 has 1280 - 960 = 320
    // left over: centring moves the object by 160, right alignment by 320. Middle wins over bottom
    // and centre over right when both bits are set.
    if (!(keepAspect == 0 && scaleToScreen != 0)) {
        const float h = scene->rect.bottom - scene->rect.top, v = scene->rect.right - scene->rect.left;
        if (block.alignment & ANCHOR_MIDDLE)
            w.position.y += (h * scene->scale.y - h * fit.scale.y) * 0.5f;
        else if (block.alignment & ANCHOR_BOTTOM)
            w.position.y += h * scene->scale.y - h * fit.scale.y;
        if (block.alignment & ANCHOR_CENTRE)
            w.position.x += (v * scene->scale.x - v * fit.scale.x) * 0.5f;
        else if (block.alignment & ANCHOR_RIGHT)
            w.position.x += v * scene->scale.x - v * fit.scale.x;
    }
    w.rotation += q.rotation;
    w.colour = w.colour * q.colour;

    uint32_t result = 1;
    if (children)
        for (uint32_t i = 0; i < children->count; i++)
            if (children->items[i])
                result &= children->items[i]->ComposeTransform(&w, scene, scaleToScreen, keepAspect);
    return result;
}

// Alpha comes from w and goes into the top byte, followed by x, y and z: (1, 0.5, 0, 1) gives
// 0xFFFF7F00, as 127.5 is truncated to 127.
uint32_t SceneColourToArgb(const CkldVector4& c) {
    // Values outside 0..1 (an eased overshoot, an authored value) do not wrap around.
    auto byte = [](float channel) -> uint32_t {
        float v = std::trunc(channel * 255.0f);
        // The negated test also catches NaN. Both limits are applied before the cast, since
        // converting a float outside the range of uint32_t is undefined.
        if (!(v > 0.0f)) return 0;
        return v >= 255.0f ? 255u : uint32_t(v);
    };
    return byte(c.w) << 24 | byte(c.x) << 16 | byte(c.y) << 8 | byte(c.z);
}

uint32_t CSceneObject::Draw(const CSpriteState* offset) {
    // Alpha is tested before the offset's colour is applied, and a hidden object ends the walk for
    // its whole subtree while still reporting success.
    if (block.visible == 0 || !(world.colour.w > 0.0f)) return 1;
    if (texture && block.hideOwnQuad == 0) {
        CSpriteState d = world;
        if (offset) {
            // The offset's x and y are in unscaled scene units, hence the fitted scale: 10 at a
            // scale of 1.5 moves the quad by 15. Its depth is taken as it is and its rectangle is
            // ignored.
            d.position.x += fit.scale.x * offset->position.x;
            d.position.y += fit.scale.y * offset->position.y;
            d.position.z += offset->position.z;
            d.scale.x *= offset->scale.x;
            d.scale.y *= offset->scale.y;
            d.rotation += offset->rotation;
            d.colour = d.colour * offset->colour;
        }
        const uint32_t argb = SceneColourToArgb(d.colour);
        if (d.rotation == 0.0f)
            texture->DrawScaled(d.position.x, d.position.y, d.position.z, &d.rect, d.scale.x, d.scale.y, argb,
                                block.orientation, 0, 0, block.anchor);
        else
            texture->DrawRotated(d.position.x, d.position.y, d.position.z, &d.rect, d.rotation, d.scale.x,
                                 d.scale.y, argb, block.orientation, block.anchor);
    }
    uint32_t result = 1;
    // Children get the same offset, not a combined one: their world states contain the parent's
    // transform but no offset, so each quad receives it once.
    if (children)
        for (uint32_t i = 0; i < children->count; i++)
            if (children->items[i]) result &= children->items[i]->Draw(offset);
    return result;
}

// The name is kept beside the pointer because AppendRecord stores only the name.
void CSceneObject::SetTexture(CTexture* t) {
    texture = t;
    if (t && t->GetName())
        textureName.Set(t->GetName());
    else
        textureName.Clear();
    if (children)
        for (uint32_t i = 0; i < children->count; i++)
            if (children->items[i]) children->items[i]->SetTexture(t);
}

// Two passes let a deeper match win: if the first child is called "OK" and the second has a child
// "OK", the grandchild is returned. The object's own name is not tested; that is left to the
// caller's second pass.
CSceneObject* CSceneObject::FindByName(const char* wanted) {
    if (!wanted || !children) return nullptr;
    for (uint32_t i = 0; i < children->count; i++)
        if (CSceneObject* child = children->items[i])
            if (CSceneObject* found = child->FindByName(wanted)) return found;
    for (uint32_t i = 0; i < children->count; i++) {
        CSceneObject* child = children->items[i];
        if (child && child->name && strcmp(child->name, wanted) == 0) return child;
    }
    return nullptr;
}
