// The scene made of scene objects: its per-frame update, drawing and the search by name.
#include "ui/scene.h"

#include <cstring>

// Each object's copy constructor takes over the source's ownerList, so the top-level clones would
// still point at the source's list; they are repointed to the new one here.
CSceneResource::CSceneResource(const CSceneResource& source)
    : CScene(source), state(source.state), scaleToScreen(source.scaleToScreen),
      keepAspect(source.keepAspect) {
    if (source.objects && (objects = new CSceneObjectList(*source.objects)))
        for (uint32_t i = 0; i < objects->count; i++)
            if (objects->items[i]) objects->items[i]->ownerList = objects;
}

// Shared by Release and the destructor; the cleared pointer keeps a second run from destroying the
// same list again.
void CSceneResource::FreeObjects() {
    DestroyObject(objects);
    objects = nullptr;
}

uint32_t CSceneResource::Release() {
    FreeObjects();
    return CResourceBase::Release();
}

// Update runs even when an object's Init returned 0, because & evaluates both sides. Results are
// combined bitwise, so success has to be reported as 1: a 2 would give 1 & 2 = 0. A list without
// items yields 1.
uint32_t CSceneResource::Init(uintptr_t argument) {
    if (!objects) return 0;
    uint32_t result = 1;
    for (uint32_t i = 0; i < objects->count; i++)
        if (objects->items[i]) result &= objects->items[i]->Init(argument);
    return result & Update(argument);
}

uint32_t CSceneResource::Update(uintptr_t argument) {
    if (!objects) return 0;
    uint32_t result = 1;
    for (uint32_t i = 0; i < objects->count; i++)
        if (CSceneObject* o = objects->items[i]) {
            result &= o->Update(argument);
            // Update has just rebuilt the object's world state from its base, and this call works
            // the scene state into it in place, so each composition needs a fresh Update before
            // it. Passing &state twice marks the object as top-level.
            o->ComposeTransform(&state, &state, scaleToScreen, keepAspect);
        }
    return result;
}

uint32_t CSceneResource::OnNotify(uint32_t, void*) {
    return 1;
}

// Draws the world states left by the last Update, so a changed scene scale shows only after
// another Update.
uint32_t CSceneResource::Draw(const CSpriteState* offset) {
    if (!objects) return 0;
    uint32_t result = 1;
    for (uint32_t i = 0; i < objects->count; i++)
        if (objects->items[i]) result &= objects->items[i]->Draw(offset);
    return result;
}

uint32_t CSceneResource::DrawObjectAt(uint32_t index, const CSpriteState* offset) {
    if (!objects || index >= objects->count || !objects->items[index]) return 0;
    return objects->items[index]->Draw(offset);
}

uint32_t CSceneResource::DrawObjectByName(const char* wanted, const CSpriteState* offset) {
    if (!wanted || !objects) return 0;
    for (uint32_t i = 0; i < objects->count; i++) {
        CSceneObject* o = objects->items[i];
        if (o && o->name && strcmp(o->name, wanted) == 0) return o->Draw(offset);
    }
    return 0;
}

CSceneObject* CSceneResource::FindObject(const char* wanted) {
    if (!wanted || !objects) return nullptr;
    for (uint32_t i = 0; i < objects->count; i++)
        if (CSceneObject* o = objects->items[i])
            if (CSceneObject* found = o->FindByName(wanted)) return found;
    for (uint32_t i = 0; i < objects->count; i++) {
        CSceneObject* o = objects->items[i];
        if (o && o->name && strcmp(o->name, wanted) == 0) return o;
    }
    return nullptr;
}

void CSceneResource::SetTexture(CTexture* texture) {
    if (!objects) return;
    for (uint32_t i = 0; i < objects->count; i++)
        if (objects->items[i]) objects->items[i]->SetTexture(texture);
}

bool CSceneResource::AppendObject(CSceneObject* object) {
    if (!objects && !(objects = new CSceneObjectList)) return false;
    object->ownerList = objects;
    return objects->SetAt(object, objects->count) != 0;
}
