// The camera table (one entry in use), view matrices, billboards and world-to-screen.
#pragma once

#include "engine/math/matrix.h"

#include <cstdint>

// Describes a camera entry and the calls that work on it. SetupCamera fills an entry and can make
// it current; the billboard and projection calls then read its stored matrices, so they need
// hasView to be 1. What GetCurrentCamera and GetCurrentViewMatrix return points into the table and
// is valid only until FreeCameras.
struct CCameraRecord {
    CkldVector3 eye, target, up;
    CkldMatrix view;
    // Inverse of the view's rotation alone, renewed with each view that is built.
    CkldMatrix billboard;
    // 1 once a view has been built into this entry.
    uint8_t hasView;

    const CkldMatrix* GetBillboardMatrix() const { return &billboard; }
    // Depth may be null; a null in another pointer means nothing is written.
    void ProjectToScreen(const CkldVector3* world, float* x, float* y, float* depth) const;
    void ProjectToNdc(const CkldVector3* world, float* x, float* y, float* z) const;
};

void SetupCamera(uint32_t index, int makeCurrent, const CkldVector3* eye, const CkldVector3* target,
                 const CkldVector3* up, int handedness);
void SetViewLH(CCameraRecord* camera, const CkldVector3* eye, const CkldVector3* target,
               const CkldVector3* up);
void SetViewRH(CCameraRecord* camera, const CkldVector3* eye, const CkldVector3* target,
               const CkldVector3* up);
void ApplyCameraView(const CCameraRecord* camera);
CCameraRecord* GetCurrentCamera();
const CkldMatrix* GetCurrentViewMatrix();
CkldMatrix* BuildBillboardMatrix(const CCameraRecord* camera, CkldMatrix* out);
CkldMatrix* BuildYawBillboardMatrix(const CCameraRecord* camera, CkldMatrix* out);
uint8_t GetCameraCount();
void FreeCameras();
