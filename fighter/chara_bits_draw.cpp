// A model that carries bits: the part of the mesh on a bit's bone is drawn where the bit flies,
// turned by its angles; a docked bit stays on its bone and only reports where it sits.
#include "engine/graphics/view_math.h"
#include "engine/math/matrix.h"
#include "engine/model/skin_mesh_record.h"
#include "fighter/chara.h"

#include <cmath>

namespace {
const float kBitModelScale = 0.05f;
const float kRadToDeg = 180.0f / 3.1415927f;

CkldVector3 TranslationOf(const CkldMatrix& m) {
    return CkldVector3::Make(m.m[12], m.m[13], m.m[14]);
}

CkldMatrix WithoutTranslation(CkldMatrix m) {
    m.m[12] = m.m[13] = m.m[14] = 0;
    m.m[15] = 1;
    return m;
}

CkldMatrix Turn(const CkldVector3& angles) {
    CkldMatrix r;
    r.SetRotationXY(&angles);
    return r;
}

CkldMatrix Move(const CkldVector3& v) {
    CkldMatrix t;
    t.SetTranslation(&v);
    return t;
}

// Bone matrix C of a bit away from its bone: its orientation relative to the fighter at the
// model's scale, then the bit's angles and place.
void PlaceAway(CkldMatrix& c, const CCharaBit& bit, const tag_KLDBITDEF& def, const CkldMatrix& toFighter) {
    c = c * toFighter;
    c = c * Move(TranslationOf(c).Negated());
    if (bit.type == 4 || bit.type == 6) {
        const CkldVector3 a = def.bitAngleOffset + def.bitAimOffset;
        c = c * Turn(a) * Turn(bit.direction - def.bitAngleOffset - def.bitAimOffset);
    } else {
        c = c * Turn(bit.direction);
    }
    c = c * Move(bit.position);
}

// A docked bit's angles: the way the bone's (0, -1, 0) points, as pitch from the vertical
// and yaw.
CkldVector3 DockedAngles(const CSkinBone& bone, const CkldMatrix& c, const tag_KLDBITDEF& def) {
    CkldMatrix offset;
    offset.SetIdentity();
    if (bone.offsetMatrix) offset = WithoutTranslation(*bone.offsetMatrix);
    const CkldMatrix r = WithoutTranslation(offset * c);
    const CkldVector3 v = CkldVector3::Make(0, -1, 0).Transformed(r).Normalized();
    const float yaw = std::atan2(v.x, v.z) * kRadToDeg;
    const float pitch = std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * kRadToDeg;
    return CkldVector3::Make(90.0f - pitch, yaw, 0) + def.bitAngleOffset;
}
} // namespace

void CChara::DrawBitsModel(const CkldMatrix* world, CSkinMeshRecord* skin, uint32_t instance) {
    if (!world || !skin || !skin->GetInstance(int(instance))) return;
    // Posed for this draw only: the battle's next pose starts from the state it left.
    CSkinPoseKeep keep;
    KeepSkinPose(&keep, skin, int(instance));
    skin->UpdateInstancePose(world, int(instance));
    CkldMatrix inverse, scale;
    if (!InvertMatrix(&inverse, *world)) inverse.SetIdentity();
    scale.SetScalingUniform(kBitModelScale);
    const CkldMatrix toFighter = scale * inverse;
    for (uint8_t i = 0; bits && bitDefs && i < bitCount; ++i) {
        const tag_KLDBITDEF& def = bitDefs[i];
        if (!def.bone || def.model != skin || !def.bone->combinedMatrix) continue;
        CkldMatrix& c = *def.bone->combinedMatrix;
        CCharaBit& bit = bits[i];
        bit.returnPoint = TranslationOf(c);
        if (bit.type != 0)
            PlaceAway(c, bit, def, toFighter);
        else
            bit.direction = DockedAngles(*def.bone, c, def);
    }
    skin->DrawFrame(skin->GetRootFrame());
    RestoreSkinPose(&keep);
}
