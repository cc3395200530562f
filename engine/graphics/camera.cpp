// The camera table: created with one entry on first use, views built left- or right-handed,
// billboards from the inverse view, points projected through view and projection.
#include "engine/graphics/camera.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/view_math.h"
#include "platform/gfx/gfx.h"

#include <cmath>

namespace {
// Builds views from eye, target and up, sends the current one to the graphics layer, and derives
// billboards and screen positions. SetupCamera makes the table on its first call, and
// GetCurrentCamera gives null until the current entry has a view. Projection combines a camera's
// own view with the shared projection record, so results follow the projection and viewport stored
// at the time of the call.
CCameraRecord* cameraTable = nullptr;
uint8_t cameraCount = 0;
uint8_t currentCamera = 0;

void SetView(CCameraRecord* c, const CkldVector3* eye, const CkldVector3* target, const CkldVector3* up,
             bool rightHanded) {
    if (!c || !eye || !target || !up) return;
    if (rightHanded)
        BuildLookAtRH(&c->view, *eye, *target, *up);
    else
        BuildLookAtLH(&c->view, *eye, *target, *up);
    c->eye = *eye;
    c->target = *target;
    c->up = *up;
    CkldMatrix rotation = c->view;
    // Without its translation the view is a pure rotation, whose inverse turns a quad to the
    // camera without moving it.
    rotation.m[12] = rotation.m[13] = rotation.m[14] = 0.0f;
    rotation.m[15] = 1.0f;
    InvertMatrix(&c->billboard, rotation);
    c->hasView = 1;
}

// (x, y, z, 1) through the camera's view and the stored projection.
void Project(const CCameraRecord* c, const CkldVector3& p, float out[4]) {
    float v[4], w[4];
    const float* m = c->view.m;
    // Points are row vectors, so the translation lies in elements 12 to 14; it is added unscaled
    // because the point's fourth component is 1.
    for (int k = 0; k < 4; k++)
        v[k] = p.x * m[k] + p.y * m[4 + k] + p.z * m[8 + k] + m[12 + k];
    const float* pm = GetProjectionRecord()->matrix.m;
    for (int k = 0; k < 4; k++)
        w[k] = v[0] * pm[k] + v[1] * pm[4 + k] + v[2] * pm[8 + k] + v[3] * pm[12 + k];
    for (int k = 0; k < 4; k++)
        out[k] = w[k];
}
} // namespace

void CCameraRecord::ProjectToScreen(const CkldVector3* world, float* x, float* y, float* depth) const {
    if (!world || !x || !y) return;
    float c[4];
    Project(this, *world, c);
    // After the divide, -1 to 1 is spread over the viewport, with y turned over because screen y
    // grows downward. In a 640x480 viewport at (0, 0), the point (0, 0.5) lands on (320, 120).
    const CProjectionRecord* p = GetProjectionRecord();
    *x = (c[0] / c[3] + 1.0f) * 0.5f * float(p->viewportWidth) + float(p->viewportX);
    *y = (1.0f - c[1] / c[3]) * 0.5f * float(p->viewportHeight) + float(p->viewportY);
    if (depth) *depth = c[2] / c[3];
}

void CCameraRecord::ProjectToNdc(const CkldVector3* world, float* x, float* y, float* z) const {
    if (!world || !x || !y || !z) return;
    float c[4];
    Project(this, *world, c);
    *x = c[0] / c[3];
    *y = c[1] / c[3];
    *z = c[2] / c[3];
}

void SetViewLH(CCameraRecord* c, const CkldVector3* eye, const CkldVector3* target, const CkldVector3* up) {
    SetView(c, eye, target, up, false);
}

void SetViewRH(CCameraRecord* c, const CkldVector3* eye, const CkldVector3* target, const CkldVector3* up) {
    SetView(c, eye, target, up, true);
}

void ApplyCameraView(const CCameraRecord* c) {
    if (c) GfxSetTransform(GFXTS_VIEW, c->view.m);
}

void SetupCamera(uint32_t index, int makeCurrent, const CkldVector3* eye, const CkldVector3* target,
                 const CkldVector3* up, int handedness) {
    if (!cameraTable) {
        // One entry, built empty so that nothing undefined is ever sent as a view.
        cameraTable = new CCameraRecord();
        cameraCount = 1;
    }
    // The table has one entry, so any index but 0 ends here.
    if (index >= cameraCount) return;
    CCameraRecord* c = &cameraTable[index];
    if (handedness == 1)
        SetViewRH(c, eye, target, up);
    else
        SetViewLH(c, eye, target, up);
    // A null vector makes the build above do nothing, so an entry that never had a view is not
    // sent. One that had a view keeps it, and that older view is sent again.
    if (makeCurrent && c->hasView) {
        ApplyCameraView(c);
        currentCamera = uint8_t(index);
    }
}

CCameraRecord* GetCurrentCamera() {
    return cameraTable && cameraTable[currentCamera].hasView ? &cameraTable[currentCamera] : nullptr;
}

const CkldMatrix* GetCurrentViewMatrix() {
    CCameraRecord* c = GetCurrentCamera();
    return c ? &c->view : nullptr;
}

CkldMatrix* BuildBillboardMatrix(const CCameraRecord* c, CkldMatrix* out) {
    if (!c || !out) return out;
    // This inverts the whole view, so unlike the record's billboard the result also carries the
    // eye's position. When the inversion fails, the identity stands in.
    if (!InvertMatrix(out, c->view)) out->SetIdentity();
    return out;
}

CkldMatrix* BuildYawBillboardMatrix(const CCameraRecord* c, CkldMatrix* out) {
    if (!c || !out) return out;
    CkldVector3 d = c->target - c->eye;
    // The slope below divides by d.x, so a line of sight with no x part, or with NaN there, gets
    // no turn at all.
    if (d.x == 0.0f || std::isnan(d.x)) {
        out->SetIdentity();
        return out;
    }
    const double pi = 3.14159265358979323846;
    double a = std::atan(double(d.z) / double(d.x));
    // The arctangent covers only half a circle, so the sign of d.x picks the half. With x and z of
    // (1, 1) the angle a is 45 degrees and the turn 45; with (-1, 1) a is -45 and the turn -45.
    double degrees = d.x > 0 ? (pi / 2 - a) * 180.0 / pi : (-a - pi / 2) * 180.0 / pi;
    out->SetRotationY(float(degrees));
    return out;
}

uint8_t GetCameraCount() {
    return cameraCount;
}

void FreeCameras() {
    // Pointers handed out earlier die here. The next SetupCamera call starts over with an empty
    // entry.
    delete cameraTable;
    cameraTable = nullptr;
    cameraCount = 0;
    currentCamera = 0;
}
