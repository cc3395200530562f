/*
 * Stands in for the drawing device by storing state and draws in the live UiRecordingDevice. The
 * device callbacks take no object, so they reach it through one file-level pointer that the
 * constructor sets and the destructor clears; only one recorder can be in use at a time.
 */
#include "tests/support/ui_recording_device.h"

#include "platform/gfx/gfx.h"

namespace {
UiRecordingDevice* recording = nullptr;

void SetTexture(uint32_t, GfxTexture* t) {
    recording->texture = t;
    recording->textureSets++;
}
GfxTexture* GetTexture(uint32_t) {
    return recording->texture;
}
void SetFormat(uint32_t fvf) {
    recording->fvf = fvf;
    recording->formatSets++;
}
uint32_t GetFormat() {
    return recording->fvf;
}
int Draw(uint32_t type, uint32_t count, const void* vertices, uint32_t stride) {
    RecordedDraw d{type, count, recording->fvf, recording->texture, {}, {}};
    uint32_t n = GfxPrimitiveVertexCount(type, count);
    // The stride alone decides the vertex type, and the vertices are copied so that they outlast
    // the caller's buffer.
    if (stride == sizeof(CTexturedVertex)) {
        const auto* v = static_cast<const CTexturedVertex*>(vertices);
        d.textured.assign(v, v + n);
    } else {
        const auto* v = static_cast<const CColourVertex*>(vertices);
        d.coloured.assign(v, v + n);
    }
    recording->draws.push_back(d);
    return 1;
}
const CUiDevice device = {SetTexture, GetTexture, SetFormat, GetFormat, Draw};
} // namespace

UiRecordingDevice::UiRecordingDevice() {
    recording = this;
    context.device = &device;
    context.system = &system;
    SetGraphicsContext(&context);
}

UiRecordingDevice::~UiRecordingDevice() {
    SetGraphicsContext(nullptr);
    recording = nullptr;
}
