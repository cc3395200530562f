// GameConfig.dat: read field by field, little-endian, every length checked against what is left.
#include "shell/config_file.h"
#include "platform/formats/byte_order.h"
#include "platform/sys/save_file.h"
#include "platform/sys/sys.h"

#include <cstring>

namespace {
// Where each block field lies in the file's 92 bytes: 23 words, the two key maps within words 12-16.
enum { KEYMAP_OFFSET = 48, WORDS_BEFORE_KEYMAP = 12, WORDS_AFTER_KEYMAP = 6, AFTER_KEYMAP_OFFSET = 68 };

// Entries 7 to 9 are null because those three words are the signed volumes, which Volume reaches
// instead. Callers must send i = 7..9 there and never dereference this result for them. The table
// order is the file order, so swapping two entries changes the format.
uint32_t* WordsBeforeKeyMap(tag_KLDCONFIG* c, int i) {
    uint32_t* words[WORDS_BEFORE_KEYMAP] = {
        &c->Resolution, &c->FullScreen,  &c->FrameRate60,    &c->StageBarrier,
        &c->ReduceLoad, &c->ScreenShake, &c->SpareWord,      nullptr,
        nullptr,        nullptr,         &c->UseKeyboard[0], &c->UseKeyboard[1]};
    return words[i];
}
int32_t* Volume(tag_KLDCONFIG* c, int i) {
    int32_t* volumes[3] = {&c->BgmVolume, &c->SeVolume, &c->VoiceVolume};
    return volumes[i];
}
// Index 0 lies at byte 68 of the block, right after the 20 key map bytes that start at 48.
// WordsAfterKeyMapDefaults uses the same order, so the two tables must change together.
uint32_t* WordAfterKeyMap(tag_KLDCONFIG* c, int i) {
    uint32_t* words[WORDS_AFTER_KEYMAP] = {&c->StoryDifficulty, &c->PlayMovie,   &c->RunInactive,
                                           &c->LoadingPictures, &c->CameraFlags, &c->TeleportMethod};
    return words[i];
}

void EncodeBlock(const tag_KLDCONFIG& config, uint8_t out[GAME_CONFIG_BLOCK_SIZE]) {
    // Works on a copy because the field accessors take a non-const pointer.
    tag_KLDCONFIG c = config;
    for (int i = 0; i < WORDS_BEFORE_KEYMAP; ++i) {
        // A negative volume goes out as its two's complement bits, and DecodeBlock casts it back:
        // -1600 is stored as 0xFFFFF9C0.
        uint32_t v =
            (i >= 7 && i <= 9) ? static_cast<uint32_t>(*Volume(&c, i - 7)) : *WordsBeforeKeyMap(&c, i);
        PutLe32(out + 4 * i, v);
    }
    std::memcpy(out + KEYMAP_OFFSET, c.KeyMap, sizeof(c.KeyMap));
    for (int i = 0; i < WORDS_AFTER_KEYMAP; ++i)
        PutLe32(out + AFTER_KEYMAP_OFFSET + 4 * i, *WordAfterKeyMap(&c, i));
}

// The mirror of EncodeBlock. It overwrites every field of c, so a caller that has only part of a
// block must fill the rest of `in` first, as ReadFields does.
void DecodeBlock(const uint8_t in[GAME_CONFIG_BLOCK_SIZE], tag_KLDCONFIG* c) {
    for (int i = 0; i < WORDS_BEFORE_KEYMAP; ++i) {
        uint32_t v = GetLe32(in + 4 * i);
        if (i >= 7 && i <= 9)
            *Volume(c, i - 7) = static_cast<int32_t>(v);
        else
            *WordsBeforeKeyMap(c, i) = v;
    }
    std::memcpy(c->KeyMap, in + KEYMAP_OFFSET, sizeof(c->KeyMap));
    for (int i = 0; i < WORDS_AFTER_KEYMAP; ++i)
        *WordAfterKeyMap(c, i) = GetLe32(in + AFTER_KEYMAP_OFFSET + 4 * i);
}

// How much of the block a version stores; the words after it take the values of this table.
size_t BlockBytesOfVersion(uint16_t version) {
    // Each step is 68 plus 4 bytes for each trailing word the version has. Below 260 the block
    // ends with the key maps; 260 adds StoryDifficulty and PlayMovie, 261 RunInactive, 262 to 276
    // LoadingPictures, 277 to 289 CameraFlags, and 290 onwards TeleportMethod.
    if (version < 260) return 68;
    if (version == 260) return 76;
    if (version == 261) return 80;
    if (version < 277) return 84;
    if (version < 290) return 88;
    return 92;
}
// StoryDifficulty, PlayMovie, RunInactive, LoadingPictures, CameraFlags, TeleportMethod.
const uint32_t WordsAfterKeyMapDefaults[WORDS_AFTER_KEYMAP] = {1, 1, 0, 3, 5, 0};

// A cursor over the caller's bytes, which it doesn't own. The read methods check nothing
// themselves: call Has for the full length first, otherwise `left` wraps round to a huge value and
// later checks pass wrongly.
struct ByteReader {
    const uint8_t* p;
    size_t left;
    bool Has(size_t n) const { return left >= n; }
    uint8_t U8() {
        uint8_t v = p[0];
        Skip(1);
        return v;
    }
    uint16_t U16() {
        uint16_t v = GetLe16(p);
        Skip(2);
        return v;
    }
    uint32_t U32() {
        uint32_t v = GetLe32(p);
        Skip(4);
        return v;
    }
    void Bytes(void* out, size_t n) {
        std::memcpy(out, p, n);
        Skip(n);
    }
    void Skip(size_t n) {
        p += n;
        left -= n;
    }
};

struct ByteWriter {
    std::vector<uint8_t> out;
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) { AppendLe16(&out, v); }
    void U32(uint32_t v) { AppendLe32(&out, v); }
    void Bytes(const void* data, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(data);
        out.insert(out.end(), b, b + n);
    }
};

enum { FILTER_SIZE = 8, MISSION_RECORD_SIZE = 12, CHAT_MACRO_SIZE = CHAT_MACRO_TEXT_SIZE + 1 };

// Reads `count` filters when they all fit; false leaves the list as it was.
bool ReadFilters(ByteReader& r, uint16_t count, std::vector<tag_KLDIPFILTER>* list) {
    // The length is tested before the list is resized, so a false count costs no allocation. The
    // largest count, 65535, asks for 524280 bytes.
    if (!r.Has(static_cast<size_t>(count) * FILTER_SIZE)) return false;
    list->assign(count, tag_KLDIPFILTER{});
    for (tag_KLDIPFILTER& f : *list)
        for (uint16_t& octet : f.octet)
            octet = r.U16();
    return true;
}

void WriteFilters(ByteWriter& w, const std::vector<tag_KLDIPFILTER>& list) {
    // The count is stored in 16 bits, so entries past 65535 are dropped. Writing the capped count
    // keeps it equal to the number of filters that follow.
    size_t count = list.size() > 0xFFFF ? 0xFFFF : list.size();
    w.U16(static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i)
        for (uint16_t octet : list[i].octet)
            w.U16(octet);
}

void ClearMacros(ChatMacro* macros) {
    std::memset(macros, 0, sizeof(ChatMacro) * CHAT_MACRO_COUNT);
}

// Brings every field into the range the game can use; true when something had to change.
bool Normalize(tag_KLDGAMECONFIG* f) {
    bool changed = false;
    // Takes the test result, the field and its replacement, and records in `changed` that a repair
    // was made. ReadGameConfig reports such a file as damaged even when no byte was lacking.
    auto fix = [&changed](bool bad, auto& field, auto value) {
        if (bad) {
            field = value;
            changed = true;
        }
    };
    tag_KLDCONFIG& c = f->Config;
    // Only the low byte is tested, here and in the next two checks, so higher bits survive when it
    // is in range: 0x0102 passes with low byte 2, while 3 resets the whole word to 0.
    fix((c.Resolution & 0xFF) > 2, c.Resolution, 0u);
    fix((c.StoryDifficulty & 0xFF) > 3, c.StoryDifficulty, 1u);
    fix((c.TeleportMethod & 0xFF) > 1, c.TeleportMethod, 0u);
    for (int i = 0; i < 3; ++i) {
        int32_t* v = Volume(&c, i);
        // Volumes must lie in -10000..0. A value of 500 becomes 0 and -20000 becomes -10000.
        fix(*v < -10000, *v, -10000);
        fix(*v > 0, *v, 0);
    }
    for (int p = 0; p < 2; ++p) {
        fix(c.UseKeyboard[p] > 1, c.UseKeyboard[p], 1u);
        // A joystick button of 128 or more falls back to the logical button's own number, the same
        // identity map that SetDefaultControls writes.
        for (int i = 0; i < KEY_MAP_BUTTONS; ++i)
            fix(c.KeyMap[p][i] >= KEY_MAP_BUTTON_LIMIT, c.KeyMap[p][i], static_cast<uint8_t>(i));
    }
    // Forcing the last byte to zero guarantees a terminator, so the name can be used as a C string
    // whatever the file held. The macro texts get the same treatment.
    fix(f->PlayerName[PLAYER_NAME_SIZE - 1] != 0, f->PlayerName[PLAYER_NAME_SIZE - 1], '\0');
    for (ChatMacro& m : f->ChatMacros) {
        fix(m.text[CHAT_MACRO_TEXT_SIZE - 1] != 0, m.text[CHAT_MACRO_TEXT_SIZE - 1], '\0');
        fix(m.destination > 1, m.destination, static_cast<uint8_t>(0));
    }
    return changed;
}

// The fields in file order; false at the first field the bytes cannot hold.
bool ReadFields(ByteReader& r, tag_KLDGAMECONFIG* f) {
    uint16_t v = f->Version;
    size_t blockBytes = BlockBytesOfVersion(v);
    uint8_t block[GAME_CONFIG_BLOCK_SIZE];
    // The block starts as the image's current settings, so words lost to a short file keep them
    // after decoding. The loop below then puts table defaults into the words this version never
    // stored: for version 261, those from byte 80 on, LoadingPictures, CameraFlags and
    // TeleportMethod.
    EncodeBlock(f->Config, block);
    for (int i = 0; i < WORDS_AFTER_KEYMAP; ++i)
        if (AFTER_KEYMAP_OFFSET + 4u * i >= blockBytes)
            PutLe32(block + AFTER_KEYMAP_OFFSET + 4 * i, WordsAfterKeyMapDefaults[i]);
    // A block cut short keeps its whole words only.
    size_t taken = r.Has(blockBytes) ? blockBytes : (r.left / 4) * 4;
    // With 50 bytes left, `taken` is 48: the words before the key maps come from the file and the
    // key maps stay as they were. The short block is still decoded before the function gives up.
    r.Bytes(block, taken);
    DecodeBlock(block, &f->Config);
    if (taken < blockBytes) return false;

    if (!r.Has(PLAYER_NAME_SIZE)) return false;
    r.Bytes(f->PlayerName, PLAYER_NAME_SIZE);
    if (v >= 277) {
        // Two bytes of port and four of UPnP flag, checked together so neither is read alone.
        if (!r.Has(6)) return false;
        f->NetworkPort = r.U16();
        f->UseUpnp = r.U32();
    } else {
        f->NetworkPort = DEFAULT_NETWORK_PORT;
        f->UseUpnp = 1;
    }
    if (!r.Has(sizeof(f->ConnectList) + 4)) return false;
    r.Bytes(f->ConnectList, sizeof(f->ConnectList));
    f->UnlockBits = r.U32();
    if (v >= 260) {
        // Six bytes cover the flag and the first list's count. The second count needs its own
        // check, because its position depends on how long the first list was.
        if (!r.Has(6)) return false;
        f->UseAllowList = r.U32();
        if (!ReadFilters(r, r.U16(), &f->AllowIpList)) return false;
        if (!r.Has(2) || !ReadFilters(r, r.U16(), &f->DenyIpList)) return false;
    }
    // Files before 272 end here, so this is a complete read and the remaining fields are emptied.
    if (v < 272) {
        f->MissionRecords.clear();
        f->SurvivalBest = 0;
        ClearMacros(f->ChatMacros);
        return true;
    }
    if (!r.Has(1)) return false;
    uint8_t k = r.U8();
    // The one-byte count limits the table to 255 records of 12 bytes, 3060 in all.
    if (!r.Has(static_cast<size_t>(k) * MISSION_RECORD_SIZE)) return false;
    f->MissionRecords.assign(k, tag_KLDMISSIONRECORD{});
    for (tag_KLDMISSIONRECORD& m : f->MissionRecords) {
        m.bestRank = r.U8();
        r.Bytes(m.padding, sizeof(m.padding));
        m.bestValue = r.U32();
        // The time's bits are copied unchanged rather than converted as a number. WriteGameConfig
        // does the reverse.
        uint32_t time = r.U32();
        std::memcpy(&m.bestTime, &time, sizeof(time));
    }
    if (!r.Has(4)) return false;
    f->SurvivalBest = r.U32();
    if (!r.Has(static_cast<size_t>(CHAT_MACRO_COUNT) * CHAT_MACRO_SIZE)) return false;
    for (ChatMacro& m : f->ChatMacros) {
        r.Bytes(m.text, CHAT_MACRO_TEXT_SIZE);
        m.destination = r.U8();
    }
    return true;
}
} // namespace

void SetDefaultConfigBlock(tag_KLDCONFIG* c, int hasShader20) {
    // The control methods and key maps are set aside before the whole block is cleared and put
    // back at the end, so resetting the other settings doesn't disturb the controls.
    uint32_t useKeyboard[2] = {c->UseKeyboard[0], c->UseKeyboard[1]};
    uint8_t keyMap[2][KEY_MAP_BUTTONS];
    std::memcpy(keyMap, c->KeyMap, sizeof(keyMap));
    *c = tag_KLDCONFIG{};
    c->FrameRate60 = 1;
    c->StageBarrier = hasShader20 ? 1 : 0;
    c->ScreenShake = 1;
    c->BgmVolume = -1600;
    c->SeVolume = -1600;
    c->VoiceVolume = 0;
    for (int i = 0; i < WORDS_AFTER_KEYMAP; ++i)
        *WordAfterKeyMap(c, i) = WordsAfterKeyMapDefaults[i];
    c->UseKeyboard[0] = useKeyboard[0];
    c->UseKeyboard[1] = useKeyboard[1];
    std::memcpy(c->KeyMap, keyMap, sizeof(keyMap));
}

uint32_t DefaultUseKeyboard(int player, int joystickCount) {
    // Without joysticks player 0 gets the keyboard; with one, player 0 takes the joystick and
    // player 1 the keyboard; with two or more, neither uses the keyboard.
    if (joystickCount <= 0) return player == 0 ? 1 : 0;
    if (joystickCount == 1) return player == 1 ? 1 : 0;
    return 0;
}

void SetDefaultControls(tag_KLDCONFIG* config, int player, int joystickCount) {
    if (player < 0 || player > 1) return;
    config->UseKeyboard[player] = DefaultUseKeyboard(player, joystickCount);
    for (int i = 0; i < KEY_MAP_BUTTONS; ++i)
        config->KeyMap[player][i] = static_cast<uint8_t>(i);
}

void SetDefaultGameConfig(tag_KLDGAMECONFIG* f, int joystickCount, int hasShader20) {
    *f = tag_KLDGAMECONFIG{};
    f->Version = GAME_CONFIG_VERSION;
    // The block comes first because it only preserves controls, which are still all zero here. The
    // two calls after it fill them in.
    SetDefaultConfigBlock(&f->Config, hasShader20);
    SetDefaultControls(&f->Config, 0, joystickCount);
    SetDefaultControls(&f->Config, 1, joystickCount);
    f->NetworkPort = DEFAULT_NETWORK_PORT;
    f->UseUpnp = 1;
}

GameConfigReadResult ReadGameConfig(const uint8_t* data, size_t size, tag_KLDGAMECONFIG* file) {
    ByteReader r{data, data ? size : 0};
    if (!r.Has(2)) return GAMECONFIG_READ_DAMAGED;
    // The version is judged before anything is stored, so a file that is too new leaves the
    // caller's image untouched.
    uint16_t version = r.U16();
    if (version > GAME_CONFIG_VERSION) return GAMECONFIG_READ_TOO_NEW;
    file->Version = version;
    bool complete = ReadFields(r, file);
    // Runs even after an incomplete read, since the fields taken before the break may also be out
    // of range.
    bool changed = Normalize(file);
    return complete && !changed ? GAMECONFIG_READ_OK : GAMECONFIG_READ_DAMAGED;
}

std::vector<uint8_t> WriteGameConfig(const tag_KLDGAMECONFIG& f) {
    ByteWriter w;
    // Writes the current version whatever f.Version says, so an older file is upgraded when saved.
    // The order below must match ReadFields for that version, with every optional field present.
    w.U16(GAME_CONFIG_VERSION);
    uint8_t block[GAME_CONFIG_BLOCK_SIZE];
    EncodeBlock(f.Config, block);
    w.Bytes(block, sizeof(block));
    w.Bytes(f.PlayerName, PLAYER_NAME_SIZE);
    w.U16(f.NetworkPort);
    w.U32(f.UseUpnp);
    w.Bytes(f.ConnectList, sizeof(f.ConnectList));
    w.U32(f.UnlockBits);
    w.U32(f.UseAllowList);
    WriteFilters(w, f.AllowIpList);
    WriteFilters(w, f.DenyIpList);
    // The count takes one byte, so records past 255 are left out.
    size_t k = f.MissionRecords.size() > 0xFF ? 0xFF : f.MissionRecords.size();
    w.U8(static_cast<uint8_t>(k));
    for (size_t i = 0; i < k; ++i) {
        const tag_KLDMISSIONRECORD& m = f.MissionRecords[i];
        w.U8(m.bestRank);
        w.Bytes(m.padding, sizeof(m.padding));
        w.U32(m.bestValue);
        uint32_t time;
        std::memcpy(&time, &m.bestTime, sizeof(time));
        w.U32(time);
    }
    w.U32(f.SurvivalBest);
    for (const ChatMacro& m : f.ChatMacros) {
        w.Bytes(m.text, CHAT_MACRO_TEXT_SIZE);
        w.U8(m.destination);
    }
    return w.out;
}

GameConfigLoadResult LoadGameConfigFile(const std::string& path, tag_KLDGAMECONFIG* file,
                                        std::vector<uint8_t>* bytes) {
    std::vector<uint8_t> local;
    // Reads straight into the caller's vector when there is one, so the original bytes remain
    // available after parsing. The missing and unreadable cases return before `file` is touched.
    std::vector<uint8_t>& data = bytes ? *bytes : local;
    switch (SysReadWholeFile(path, &data, GAME_CONFIG_MAX_FILE_SIZE)) {
    case SYS_READ_MISSING:
        return GAMECONFIG_MISSING;
    case SYS_READ_FAILED:
        return GAMECONFIG_UNREADABLE;
    case SYS_READ_OK:
        break;
    }
    switch (ReadGameConfig(data.data(), data.size(), file)) {
    case GAMECONFIG_READ_TOO_NEW:
        return GAMECONFIG_TOO_NEW;
    case GAMECONFIG_READ_DAMAGED:
        return GAMECONFIG_LOADED_DAMAGED;
    case GAMECONFIG_READ_OK:
        break;
    }
    return GAMECONFIG_LOADED;
}

int SaveGameConfigFile(const std::string& path, const tag_KLDGAMECONFIG& file) {
    std::vector<uint8_t> bytes = WriteGameConfig(file);
    return SysReplaceFile(path, bytes.data(), bytes.size());
}

std::string GetSaveFolder(const char* folderName) {
    if (!folderName || !*folderName) return std::string();
    std::string base = SysGetUserFolder();
    if (base.empty()) return std::string();
    // The user folder is joined without a separator, so it has to end with one. The result ends
    // with a slash, which lets GetGameConfigPath append a bare file name.
    std::string folder = base + "Korvanel/" + folderName + "/";
    if (!SysMakeFolders(folder)) return std::string();
    return folder;
}

int BuildSaveFolderPath(char* buffer, const char* folderName, size_t bufferSize) {
    if (!buffer || !folderName || bufferSize == 0) return 0;
    // Zero filling supplies the terminator and leaves an empty string on later failures. A path as
    // long as the buffer is refused because the terminator wouldn't fit: 40 characters need 41
    // bytes.
    std::memset(buffer, 0, bufferSize);
    std::string folder = GetSaveFolder(folderName);
    if (folder.empty() || folder.size() >= bufferSize) return 0;
    std::memcpy(buffer, folder.data(), folder.size());
    return 1;
}

std::string GetGameConfigPath() {
    std::string folder = GetSaveFolder("QZV");
    return folder.empty() ? folder : folder + "GameConfig.dat";
}
