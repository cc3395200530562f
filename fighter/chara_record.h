// The character record: a character's definition as its character definition file gives it
// (the fixed block, then the counted lists) and the fields its resource loader sets. A plain
// record: fighters copy it byte for byte and share its arrays; only FreeCharaRecord frees them.
#pragma once

#include "engine/math/vector.h"

#include <cstddef>
#include <cstdint>

struct CSkinBone;
struct CSkinMeshRecord;
struct GfxTexture;

enum {
    CHARA_FIXED_BLOCK_BYTES = 1300,
    CHARA_NAME_SIZE = 32,
    CHARA_MODEL_FILE_SIZE = 260,
    CHARA_ROW_NAME_SIZE = 64,
    CHARA_MELEE_SLOTS = 14,
    CHARA_VARIANT_LISTS = 7,
    CHARA_MODEL_VARIANT_LISTS = 6, // lists 0-5 drive the model's materials, list 6 a weapon's
    CHARA_MOTION_ROLES = 100,
    CHARA_EXPRESSION_TABLES = 3,
    CHARA_EXTRA_POINTS = 5,
};

// File row sizes.
enum {
    CHARA_VARIANT_NAME_BYTES = 64,
    CHARA_HIT_SPHERE_BYTES = 84,
    CHARA_ATTACH_POINT_BYTES = 16,
    CHARA_WEAPON_BYTES = 116,
    CHARA_BIT_BYTES = 112,
    CHARA_VOICE_BYTES = 76,
    CHARA_MOTION_TABLE_BYTES = 104, // the 100 roles and 4 bytes not kept
    CHARA_EXPRESSION_KEY_BYTES = 8,
    CHARA_SKILL_SLOT_BYTES = 16,
    CHARA_TRAIL_DEF_BYTES = 32,
};

struct tag_KLDSKILLSLOT {
    uint8_t routineId; // 255 empty
    uint8_t startKind;
    uint8_t skillKind;
    float comRange;
    float chargeRate;
    uint16_t guardPoints;
};

struct tag_KLDTRAILDEF {
    uint8_t pointCount;
    uint8_t firstBone;
    CkldVector3 firstOffset;
    uint8_t secondBone;
    CkldVector3 secondOffset;
};

struct tag_KLDTEXTUREVARIANT {
    char fileName[CHARA_ROW_NAME_SIZE];
    GfxTexture* texture; // entry 0 borrows the model's own; the others are owned
};

struct tag_KLDHITSPHERE {
    char boneName[CHARA_ROW_NAME_SIZE];
    float radius;
    uint8_t mask;
    CkldVector3 centreOffset;
};

struct tag_KLDATTACHPOINT {
    uint8_t bone;
    CkldVector3 offset;
};

struct tag_KLDWEAPON {
    char modelFile[CHARA_ROW_NAME_SIZE];
    uint8_t handBone;
    uint8_t secondHandBone;
    CkldVector3 gripOffset;
    CkldVector3 gripAngles;
    CkldVector3 attachAngles;
    uint32_t animated; // a skinned model, else a static mesh
    uint32_t hasBones;
    uint16_t modelId;
    // Loader state: the slot was taken by this record (a model found by name is shared and
    // never freed by it), and the model's own first texture, put back at release.
    uint8_t ownsModel;
    GfxTexture* ownTexture;
};

struct tag_KLDBITDEF {
    char boneName[CHARA_ROW_NAME_SIZE];
    CSkinBone* bone;
    CSkinMeshRecord* model;
    CkldVector3 bitAimOffset;
    CkldVector3 bitAngleOffset;
    float bitSpeed;
    float bitTurnRate;
    uint8_t bitShotType;
    float bitFireTime;
};

struct tag_KLDVOICEENTRY {
    char fileName[CHARA_ROW_NAME_SIZE];
    uint16_t soundId;
    float priority;
    uint8_t expression[CHARA_EXPRESSION_TABLES];
    uint8_t partnerVoice;
    uint8_t ownsSound; // loader state, as tag_KLDWEAPON::ownsModel
};

struct tag_KLDEXPRESSIONKEY {
    uint8_t entry;
    float time;
};

struct tag_KLDEXPRESSIONITEM {
    uint16_t keyCount;
    tag_KLDEXPRESSIONKEY* keys;
};

struct CCharaRecord {
    // The fixed block.
    char characterName[CHARA_NAME_SIZE];
    char modelFile[CHARA_MODEL_FILE_SIZE];
    uint8_t rosterIndex;
    uint8_t rosterFlags;
    uint8_t charaType;
    uint8_t partCount;
    uint8_t partMotionCount;
    int16_t maxHp;
    float skillGaugeRates[3];
    float moveSpeed;
    float dashSpeed;
    float dashDrain;
    uint8_t startWeapon;
    uint8_t nearWeapon;
    uint8_t introWeapon;
    uint8_t burstWeapon;
    uint16_t burstEffect;
    uint8_t revertForm;
    uint8_t burstForm;
    int16_t introEffect;
    uint8_t introEffectAttach[3];
    float introWeaponTime;
    uint8_t comboLength;
    uint8_t comboLengthBurst;
    uint16_t finisherChargeEffect;
    int16_t meleeDamage[CHARA_MELEE_SLOTS];
    float meleeKnockback[CHARA_MELEE_SLOTS];
    float meleeWindowStart[CHARA_MELEE_SLOTS];
    float meleeRecovery[CHARA_MELEE_SLOTS];
    float meleeMpCost[CHARA_MELEE_SLOTS];
    uint8_t meleeHitMask[CHARA_MELEE_SLOTS];
    uint8_t meleeMaxHits[CHARA_MELEE_SLOTS];
    float meleeRehitTime[CHARA_MELEE_SLOTS];
    uint8_t meleeAttackKind[CHARA_MELEE_SLOTS];
    uint8_t meleeWeapon[CHARA_MELEE_SLOTS];
    uint16_t meleeHitSound[CHARA_MELEE_SLOTS];
    uint16_t meleeHitEffect[CHARA_MELEE_SLOTS];
    uint16_t meleeSwingEffect[CHARA_MELEE_SLOTS];
    uint16_t meleeSwingSound[CHARA_MELEE_SLOTS];
    uint8_t meleeTrail[CHARA_MELEE_SLOTS];
    int16_t shotLimit;
    int16_t shotLimitBurst;
    float shotMpCost;
    float shotInterval;
    float shotLead;
    uint32_t moveShotEnabled;
    uint8_t shotMotionMode;
    uint8_t shotType;
    uint8_t shotWeapon;
    char aimBoneName[CHARA_ROW_NAME_SIZE];
    uint8_t guardType;
    float guardDrain;
    float guardArc;
    float guardSize;
    CkldVector3 guardOffset;
    float guardRepelTime;
    uint16_t guardEffect;
    uint16_t guardLoopEffect;
    uint16_t guardEndEffect;
    char swingBoneNameA[CHARA_ROW_NAME_SIZE];
    CkldVector3 swingAxisA;
    float swingScaleA;
    char swingBoneNameB[CHARA_ROW_NAME_SIZE];
    CkldVector3 swingAxisB;
    float swingScaleB;
    tag_KLDSKILLSLOT skillTableA[3];
    tag_KLDSKILLSLOT skillTableB[2];
    tag_KLDTRAILDEF trailDefs[2];
    uint8_t extraPointSources[CHARA_EXTRA_POINTS];
    uint8_t trailTexture;
    float height;
    float radius;
    CkldVector3 shadowSize;

    // The loader section.
    uint32_t resourcesLoaded;
    uint8_t textureVariantCounts[CHARA_VARIANT_LISTS];
    tag_KLDTEXTUREVARIANT* textureVariants[CHARA_VARIANT_LISTS];
    uint8_t motionTable[CHARA_MOTION_ROLES];
    uint8_t** partMotionTables; // partCount arrays of partMotionCount bytes
    uint8_t hitSphereCount;
    tag_KLDHITSPHERE* hitSpheres;
    uint8_t attachPointCount;
    tag_KLDATTACHPOINT* attachPoints;
    uint8_t weaponCount;
    tag_KLDWEAPON* weapons;
    uint8_t bitCount;
    tag_KLDBITDEF* bitDefs;
    uint16_t voiceCount;
    tag_KLDVOICEENTRY* voices;
    uint8_t expressionTrackCounts[CHARA_EXPRESSION_TABLES];
    tag_KLDEXPRESSIONITEM* expressionTracks[CHARA_EXPRESSION_TABLES];
    uint16_t skinId;
    uint32_t modelHasBits;
    uint8_t formId; // the character's position in the character index
    // The model's own textures of materials 0-6 while loaded, put back at release.
    GfxTexture* modelTextures[CHARA_VARIANT_LISTS];
};

struct CPackFile;

// Reads a character definition file (a loose file below the game folder) into the record,
// which must be empty or filled by this reader; 1, or 0 with the record left as it was when the
// file does not open or is short or damaged (a count past its end, a name without its NUL).
int LoadCharaRecord(CCharaRecord* record, const char* fileName, uint8_t index);
// The same over a whole file's bytes.
int ReadCharaRecordBytes(CCharaRecord* record, const uint8_t* bytes, size_t size, uint8_t index);
// Releases the resources, then frees every array and empties the record.
void FreeCharaRecord(CCharaRecord* record);

// Loads the record's model, weapon models, texture variants, bit bones and voices from the
// pack, taking skinned-model, mesh and sound slots from the counters. A resource already
// loaded under the same name is shared and takes no slot. 1 at once when loaded already; on
// a failure everything this call loaded is released, the counters are put back and 0 returned.
int LoadCharaModels(CCharaRecord* record, CPackFile* pack, uint16_t* skinCounter, uint16_t* meshCounter,
                    uint16_t* soundCounter, int32_t voiceVolume);
// Character n of the character index; null when n is not below the character count.
CCharaRecord* GetCharaRecord(uint32_t n);
// The battle loaders' entry: character c and its partners from their packs, with the
// profile's slot counters and the current voice volume. 0 for c not below the character
// count or when a load fails; partners the index does not hold are skipped.
int LoadCharaResources(uint32_t c);
// The pack of character c's resources (CharaData, ExData01 or ExData02).
uint8_t GetCharaPack(uint32_t c);
// The characters loaded with c, in order, and the pack they come from; null with a count of 0
// for a character without partners.
const uint8_t* GetCharaPartners(uint32_t c, uint8_t* count, uint8_t* pack);
// Puts the borrowed textures back, releases the variant textures and frees the slots the
// record took itself. Nothing when not loaded.
void ReleaseCharaModels(CCharaRecord* record);
