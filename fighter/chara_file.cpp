// Reading a character definition file: the fixed block at its offsets, then the counted
// lists front to back, little-endian, field by field, each count checked against what is left.
#include "engine/helpers/byte_cursor.h"
#include "engine/helpers/file_name.h"
#include "fighter/chara_record.h"
#include "platform/sys/sys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// Files are a few kilobytes; anything this large is not a character file.
const size_t kMaxCharaFileBytes = size_t(64) << 20;

// Adds name fields to the byte cursor. Name copies without checking the room left, so the caller
// must have secured the bytes first, through Has, AllocRows or the size test on the fixed block.
struct CharaCursor : CByteCursor {
    // A fixed-size name field; false when it holds no NUL.
    bool Name(char* out, size_t size) {
        memcpy(out, p, size);
        p += size;
        // The cursor has already moved past the field when this returns false.
        return memchr(out, 0, size) != nullptr;
    }
};

// The fixed block, at the offsets of the file. Its size has been checked.
bool ReadFixedBlock(const uint8_t* block, CCharaRecord* r) {
    // The cursor spans exactly the fixed block. The reads and skips below must follow the file's
    // order, since each field's offset is simply the sum of those before it.
    CharaCursor c{{block, block + CHARA_FIXED_BLOCK_BYTES}};
    bool named = c.Name(r->characterName, CHARA_NAME_SIZE) && c.Name(r->modelFile, CHARA_MODEL_FILE_SIZE);
    r->rosterIndex = c.U8();
    r->rosterFlags = c.U8();
    r->charaType = c.U8();
    r->partCount = c.U8();
    r->partMotionCount = c.U8();
    c.Skip(1);
    // The cast keeps the sign of a 16-bit field, so 0xFFFF becomes -1 and not 65535.
    r->maxHp = int16_t(c.U16());
    for (float& v : r->skillGaugeRates)
        v = c.F32();
    r->moveSpeed = c.F32();
    r->dashSpeed = c.F32();
    r->dashDrain = c.F32();
    r->startWeapon = c.U8();
    r->nearWeapon = c.U8();
    r->introWeapon = c.U8();
    r->burstWeapon = c.U8();
    r->burstEffect = c.U16();
    r->revertForm = c.U8();
    r->burstForm = c.U8();
    // Stored as 0xFFFF this reads as -1, the value ChangeForm tests to leave out the aura.
    r->introEffect = int16_t(c.U16());
    for (uint8_t& v : r->introEffectAttach)
        v = c.U8();
    c.Skip(3);
    r->introWeaponTime = c.F32();
    r->comboLength = c.U8();
    r->comboLengthBurst = c.U8();
    r->finisherChargeEffect = c.U16();
    for (int16_t& v : r->meleeDamage)
        v = int16_t(c.U16());
    // Melee data is stored by column: every slot's knockback, then every slot's window start, and
    // so on. The order of this list is therefore the file's order.
    for (float* column : {r->meleeKnockback, r->meleeWindowStart, r->meleeRecovery, r->meleeMpCost})
        for (int i = 0; i < CHARA_MELEE_SLOTS; ++i)
            column[i] = c.F32();
    for (uint8_t& v : r->meleeHitMask)
        v = c.U8();
    for (uint8_t& v : r->meleeMaxHits)
        v = c.U8();
    for (float& v : r->meleeRehitTime)
        v = c.F32();
    for (uint8_t& v : r->meleeAttackKind)
        v = c.U8();
    for (uint8_t& v : r->meleeWeapon)
        v = c.U8();
    for (uint16_t* column : {r->meleeHitSound, r->meleeHitEffect, r->meleeSwingEffect, r->meleeSwingSound})
        for (int i = 0; i < CHARA_MELEE_SLOTS; ++i)
            column[i] = c.U16();
    for (uint8_t& v : r->meleeTrail)
        v = c.U8();
    c.Skip(2);
    r->shotLimit = int16_t(c.U16());
    r->shotLimitBurst = int16_t(c.U16());
    r->shotMpCost = c.F32();
    r->shotInterval = c.F32();
    r->shotLead = c.F32();
    r->moveShotEnabled = c.U32();
    r->shotMotionMode = c.U8();
    r->shotType = c.U8();
    r->shotWeapon = c.U8();
    // The read stands left of && so that it runs even when named is already false. The other way
    // round, a bad earlier name would leave the cursor short and shift the fields after it.
    named = c.Name(r->aimBoneName, CHARA_ROW_NAME_SIZE) && named;
    c.Skip(1);
    r->guardType = c.U8();
    c.Skip(3);
    r->guardDrain = c.F32();
    r->guardArc = c.F32();
    r->guardSize = c.F32();
    r->guardOffset = c.Vec();
    r->guardRepelTime = c.F32();
    r->guardEffect = c.U16();
    r->guardLoopEffect = c.U16();
    r->guardEndEffect = c.U16();
    named = c.Name(r->swingBoneNameA, CHARA_ROW_NAME_SIZE) && named;
    c.Skip(2);
    r->swingAxisA = c.Vec();
    r->swingScaleA = c.F32();
    named = c.Name(r->swingBoneNameB, CHARA_ROW_NAME_SIZE) && named;
    r->swingAxisB = c.Vec();
    r->swingScaleB = c.F32();
    for (tag_KLDSKILLSLOT* table : {r->skillTableA, r->skillTableB}) {
        // Table A has three rows and table B two, all of one layout.
        const int n = table == r->skillTableA ? 3 : 2;
        for (int i = 0; i < n; ++i) {
            tag_KLDSKILLSLOT& s = table[i];
            s.routineId = c.U8();
            s.startKind = c.U8();
            s.skillKind = c.U8();
            c.Skip(1);
            s.comRange = c.F32();
            s.chargeRate = c.F32();
            s.guardPoints = c.U16();
            c.Skip(2);
        }
    }
    for (tag_KLDTRAILDEF& t : r->trailDefs) {
        t.pointCount = c.U8();
        t.firstBone = c.U8();
        c.Skip(2);
        t.firstOffset = c.Vec();
        t.secondBone = c.U8();
        c.Skip(3);
        t.secondOffset = c.Vec();
    }
    for (uint8_t& v : r->extraPointSources)
        v = c.U8();
    r->trailTexture = c.U8();
    c.Skip(2);
    r->height = c.F32();
    r->radius = c.F32();
    r->shadowSize = c.Vec();
    // False if any of the five names in the block lacked its NUL; the caller then drops the whole
    // record.
    return named;
}

// A zero-filled array of count rows; false when the rows do not fit in what is left or the
// allocation fails. A count of 0 leaves the array null.
template <typename T> bool AllocRows(const CharaCursor& c, size_t count, size_t rowBytes, T** out) {
    *out = nullptr;
    if (count == 0) return true;
    // rowBytes is the row's size in the file, which can differ from sizeof(T). Testing it before
    // the allocation means that a count too large for the remaining bytes never reserves memory.
    if (!c.Has(count * rowBytes)) return false;
    *out = static_cast<T*>(calloc(count, sizeof(T)));
    return *out != nullptr;
}

bool ReadVariants(CharaCursor& c, CCharaRecord* r) {
    if (!c.Has(CHARA_VARIANT_LISTS)) return false;
    for (uint8_t& n : r->textureVariantCounts)
        n = c.U8();
    // All the counts come first as one block, then the rows list by list. A failure part way
    // leaves the earlier lists in r, where ReadCharaRecordBytes frees them.
    for (int k = 0; k < CHARA_VARIANT_LISTS; ++k) {
        if (!AllocRows(c, r->textureVariantCounts[k], CHARA_VARIANT_NAME_BYTES, &r->textureVariants[k]))
            return false;
        for (uint8_t i = 0; i < r->textureVariantCounts[k]; ++i)
            if (!c.Name(r->textureVariants[k][i].fileName, CHARA_VARIANT_NAME_BYTES)) return false;
    }
    return true;
}

bool ReadHitSpheres(CharaCursor& c, CCharaRecord* r) {
    if (!c.Has(1)) return false;
    r->hitSphereCount = c.U8();
    // The room for all rows is checked here at once, so the loop reads without further tests. The
    // fields and skips of one row must add up to CHARA_HIT_SPHERE_BYTES, or the later rows and
    // lists shift. The other row readers work the same way.
    if (!AllocRows(c, r->hitSphereCount, CHARA_HIT_SPHERE_BYTES, &r->hitSpheres)) return false;
    for (uint8_t i = 0; i < r->hitSphereCount; ++i) {
        tag_KLDHITSPHERE& s = r->hitSpheres[i];
        if (!c.Name(s.boneName, CHARA_ROW_NAME_SIZE)) return false;
        s.radius = c.F32();
        s.mask = c.U8();
        c.Skip(3);
        s.centreOffset = c.Vec();
    }
    return true;
}

bool ReadAttachPoints(CharaCursor& c, CCharaRecord* r) {
    if (!c.Has(1)) return false;
    r->attachPointCount = c.U8();
    if (!AllocRows(c, r->attachPointCount, CHARA_ATTACH_POINT_BYTES, &r->attachPoints)) return false;
    for (uint8_t i = 0; i < r->attachPointCount; ++i) {
        tag_KLDATTACHPOINT& a = r->attachPoints[i];
        a.bone = c.U8();
        c.Skip(3);
        a.offset = c.Vec();
    }
    return true;
}

bool ReadWeapons(CharaCursor& c, CCharaRecord* r) {
    if (!c.Has(1)) return false;
    r->weaponCount = c.U8();
    if (!AllocRows(c, r->weaponCount, CHARA_WEAPON_BYTES, &r->weapons)) return false;
    for (uint8_t i = 0; i < r->weaponCount; ++i) {
        tag_KLDWEAPON& w = r->weapons[i];
        if (!c.Name(w.modelFile, CHARA_ROW_NAME_SIZE)) return false;
        w.handBone = c.U8();
        w.secondHandBone = c.U8();
        c.Skip(2);
        w.gripOffset = c.Vec();
        w.gripAngles = c.Vec();
        w.attachAngles = c.Vec();
        // Non-zero makes AnimatedWeapon look for a skin instance for this row.
        w.animated = c.U32();
        // The loader's fields (hasBones, modelId) mean nothing in a file.
        c.Skip(8);
    }
    return true;
}

bool ReadBits(CharaCursor& c, CCharaRecord* r) {
    if (!c.Has(1)) return false;
    r->bitCount = c.U8();
    if (!AllocRows(c, r->bitCount, CHARA_BIT_BYTES, &r->bitDefs)) return false;
    for (uint8_t i = 0; i < r->bitCount; ++i) {
        tag_KLDBITDEF& b = r->bitDefs[i];
        if (!c.Name(b.boneName, CHARA_ROW_NAME_SIZE)) return false;
        c.Skip(8);
        b.bitAimOffset = c.Vec();
        b.bitAngleOffset = c.Vec();
        b.bitSpeed = c.F32();
        b.bitTurnRate = c.F32();
        b.bitShotType = c.U8();
        c.Skip(3);
        b.bitFireTime = c.F32();
    }
    return true;
}

bool ReadVoices(CharaCursor& c, CCharaRecord* r) {
    if (!c.Has(2)) return false;
    r->voiceCount = c.U16();
    if (!AllocRows(c, r->voiceCount, CHARA_VOICE_BYTES, &r->voices)) return false;
    // The voice count takes two bytes, so the index must be 16 bits wide: a uint8_t would wrap at
    // 256 and never reach a count of 300.
    for (uint16_t i = 0; i < r->voiceCount; ++i) {
        tag_KLDVOICEENTRY& v = r->voices[i];
        if (!c.Name(v.fileName, CHARA_ROW_NAME_SIZE)) return false;
        c.Skip(4);
        v.priority = c.F32();
        for (uint8_t& e : v.expression)
            e = c.U8();
        v.partnerVoice = c.U8();
    }
    return true;
}

bool ReadMotions(CharaCursor& c, CCharaRecord* r) {
    if (!c.Has(CHARA_MOTION_TABLE_BYTES)) return false;
    // Only the roles are copied, but the cursor moves by the size of the whole table, so that the
    // part tables after it are found at the right place.
    memcpy(r->motionTable, c.p, CHARA_MOTION_ROLES);
    c.Skip(CHARA_MOTION_TABLE_BYTES);
    // Without parts partMotionTables stays null, which FreeCharaArrays allows for.
    if (r->partCount == 0) return true;
    // Both counts come from the fixed block, so ReadFixedBlock must have run. Four parts with 30
    // motions each need 120 bytes here.
    if (!c.Has(size_t(r->partCount) * r->partMotionCount)) return false;
    // Zeroed pointers matter: if a later part's allocation fails, the entries not yet reached are
    // null and can still be passed to free.
    r->partMotionTables = static_cast<uint8_t**>(calloc(r->partCount, sizeof(uint8_t*)));
    if (!r->partMotionTables) return false;
    for (uint8_t i = 0; i < r->partCount; ++i) {
        // A part with no motions still gets its (empty) table.
        r->partMotionTables[i] =
            static_cast<uint8_t*>(calloc(r->partMotionCount ? r->partMotionCount : 1, 1));
        if (!r->partMotionTables[i]) return false;
        memcpy(r->partMotionTables[i], c.p, r->partMotionCount);
        c.Skip(r->partMotionCount);
    }
    return true;
}

// Three levels are nested here: tables, the items of a table, and the keys of an item. The items
// vary in length, so they can't be checked in one go like the other lists.
bool ReadExpressions(CharaCursor& c, CCharaRecord* r) {
    if (!c.Has(CHARA_EXPRESSION_TABLES)) return false;
    for (uint8_t& n : r->expressionTrackCounts)
        n = c.U8();
    for (int t = 0; t < CHARA_EXPRESSION_TABLES; ++t) {
        // Every item takes at least its key count.
        if (!AllocRows(c, r->expressionTrackCounts[t], 2, &r->expressionTracks[t])) return false;
        for (uint8_t i = 0; i < r->expressionTrackCounts[t]; ++i) {
            tag_KLDEXPRESSIONITEM& item = r->expressionTracks[t][i];
            // AllocRows counted only two bytes per item, and the keys of earlier items may have
            // used those up, so each key count needs its own check.
            if (!c.Has(2)) return false;
            const uint16_t keys = c.U16();
            if (!AllocRows(c, keys, CHARA_EXPRESSION_KEY_BYTES, &item.keys)) return false;
            // Set only after the allocation succeeded, so a non-zero keyCount never goes with null
            // keys.
            item.keyCount = keys;
            for (uint16_t k = 0; k < keys; ++k) {
                item.keys[k].entry = c.U8();
                c.Skip(3);
                item.keys[k].time = c.F32();
            }
        }
    }
    return true;
}

// Frees the arrays of a record that owns no resources.
void FreeCharaArrays(CCharaRecord* r) {
    for (tag_KLDTEXTUREVARIANT*& list : r->textureVariants) {
        free(list);
        list = nullptr;
    }
    free(r->hitSpheres);
    free(r->attachPoints);
    free(r->weapons);
    free(r->bitDefs);
    free(r->voices);
    // partCount is set by the fixed block, long before the tables exist. After an earlier reader
    // fails, the count can be non-zero while partMotionTables is null.
    for (uint8_t i = 0; r->partMotionTables && i < r->partCount; ++i)
        free(r->partMotionTables[i]);
    free(r->partMotionTables);
    for (int t = 0; t < CHARA_EXPRESSION_TABLES; ++t) {
        // The track counts are read before any table is allocated, so a table whose turn never
        // came has a count but no array.
        for (uint8_t i = 0; r->expressionTracks[t] && i < r->expressionTrackCounts[t]; ++i)
            free(r->expressionTracks[t][i].keys);
        free(r->expressionTracks[t]);
    }
    // Clearing the pointers and counts makes a second call on the same record do nothing more than
    // clear it again.
    memset(static_cast<void*>(r), 0, sizeof *r);
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>* out) {
    FILE* f = SysOpenFile(path, "rb");
    if (!f) return false;
    uint8_t buf[16384];
    size_t n;
    bool ok = true;
    while (ok && (n = fread(buf, 1, sizeof buf, f)) > 0) {
        out->insert(out->end(), buf, buf + n);
        // The limit is tested after the append, so the vector can pass it by at most one buffer
        // before the loop stops. A file of exactly the limit is accepted.
        ok = out->size() <= kMaxCharaFileBytes;
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart, so a partly read
    // file is not taken for a whole one.
    ok = ok && !ferror(f);
    fclose(f);
    return ok;
}
} // namespace

// Parses into a local record and replaces the caller's only when everything was read, so on
// failure the caller's record keeps what it held. That record must be zeroed or valid on entry,
// because its old contents are freed.
int ReadCharaRecordBytes(CCharaRecord* record, const uint8_t* bytes, size_t size, uint8_t index) {
    if (!record || !bytes || size < CHARA_FIXED_BLOCK_BYTES) return 0;
    CCharaRecord r;
    memset(static_cast<void*>(&r), 0, sizeof r);
    // The counted lists start right behind the fixed block and share this one cursor.
    CharaCursor c{{bytes + CHARA_FIXED_BLOCK_BYTES, bytes + size}};
    // The order of the calls is the order of the lists in the file. The first failure stops the
    // chain, and the zeroed record lets FreeCharaArrays clean up from any point.
    bool ok = ReadFixedBlock(bytes, &r) && ReadVariants(c, &r) && ReadHitSpheres(c, &r) &&
              ReadAttachPoints(c, &r) && ReadWeapons(c, &r) && ReadBits(c, &r) && ReadVoices(c, &r) &&
              ReadMotions(c, &r) && ReadExpressions(c, &r);
    if (!ok) {
        FreeCharaArrays(&r);
        return 0;
    }
    r.resourcesLoaded = 0;
    r.skinId = 0xFFFF;
    // The form number is the caller's index and is not read from the file.
    r.formId = index;
    // The old arrays and models go only now that the new data is complete. The copy below hands
    // r's arrays to the caller's record, so r must not be freed after it.
    FreeCharaRecord(record);
    *record = r;
    return 1;
}

int LoadCharaRecord(CCharaRecord* record, const char* fileName, uint8_t index) {
    // Index names come from a data file: only names below the game folder, only regular files
    // (a device or pipe could block the read).
    if (!record || !IsContainedName(fileName) || !SysFileExists(fileName)) return 0;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, &bytes)) return 0;
    return ReadCharaRecordBytes(record, bytes.data(), bytes.size(), index);
}

void FreeCharaRecord(CCharaRecord* record) {
    if (!record) return;
    // The models have to go first, since FreeCharaArrays zeroes the whole record and with it the
    // weapon rows.
    ReleaseCharaModels(record);
    FreeCharaArrays(record);
}
