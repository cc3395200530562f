// The user and room records the lobby client keeps, and the text fields the server fills.
#include "lobby/lobby_records.h"

#include "platform/sys/text.h"
#include "ui/aligned_alloc.h"
#include "ui/texture.h"

#include <cstring>
#include <string>

namespace {
// Code page 936 except the label and the last choice, which keep their code page 932 bytes.
const char* const kRestrictionChoices[4] = {
    "\xBD\xFC\xBE\xE0\xC0\xEB\xCF\xDE\xB6\xA8",
    "\xD6\xD0\xBE\xE0\xC0\xEB\xCF\xDE\xB6\xA8",
    "\xD4\xB6\xBE\xE0\xC0\xEB\xCF\xDE\xB6\xA8",
    "\x96\xB3\x90\xA7\x8C\xC0",
};

// The end of a text of at most limit bytes cut so that no two-byte character is split.
size_t WholeCharacters(const char* text, size_t length, size_t limit) {
    // Walks whole characters from the start, because a trail byte cannot be recognised by looking
    // backwards. With limit 24 and a two-byte character starting at byte 23, 23 + 2 exceeds 24 and
    // the cut falls at 23. A lead byte that ends the text counts as one byte.
    size_t end = 0;
    while (end < length) {
        size_t step = (TextIsLeadByte(uint8_t(text[end])) && end + 1 < length) ? 2 : 1;
        if (end + step > limit) break;
        end += step;
    }
    return end;
}
} // namespace

const tag_KLDROOMOPTION kLobbyRoomOptions[1] = {
    {"\x83\x4C\x83\x83\x83\x89\x83\x4E\x83\x5E\x81\x5B\x90\xA7\x8C\xC0", 1, 0, 4, 3, 3, kRestrictionChoices},
};

int CLobbyUser::SetPicture(const uint8_t* bytes, int32_t size) {
    // The old picture goes first, so a failed call leaves no stale image. For the same reason
    // bytes must not point into the current picture.
    ReleasePicture();
    if (size <= 0 || !bytes) return 0;
    picture = static_cast<uint8_t*>(AllocAligned(size_t(size), 16));
    if (!picture) return 0;
    memcpy(picture, bytes, size_t(size));
    texture = new CTexture();
    // The texture is given the user's name, so detail should be filled before this call. If
    // loading fails, the copied bytes stay in picture until the next ReleasePicture.
    if (texture->CreateFromFileInMemory(picture, detail.summary.name, uint32_t(size))) return 1;
    delete texture;
    texture = nullptr;
    return 0;
}

void CLobbyUser::ReleasePicture() {
    FreeAligned(picture);
    picture = nullptr;
    delete texture;
    texture = nullptr;
}

CLobbyRoom::CLobbyRoom(uint16_t memberLimit, int32_t count, const tag_KLDROOMOPTION* table)
    : optionCount(count), options(table) {
    data.memberLimit = memberLimit;
    data.templateMark = 2;
    data.condition = 13;
    uint32_t size = ValuesSize();
    // At least one byte is requested even without options, so a null values means a failed
    // allocation and not an empty option table.
    values = static_cast<uint8_t*>(AllocAligned(size > 0 ? size : 1, 16));
    if (!values) return;
    uint32_t at = 0;
    for (int32_t i = 0; i < optionCount; ++i) {
        uint32_t v = options[i].defaultValue;
        // valueSize must not exceed 4, as the bytes come from one 32-bit word.
        memcpy(values + at, &v, options[i].valueSize); // little-endian: the low bytes
        at += options[i].valueSize;
    }
}

CLobbyRoom::CLobbyRoom(const CLobbyRoom& source)
    : optionCount(source.optionCount), options(source.options), data(source.data) {
    // The option table is shared, but the values get their own buffer because each room frees its
    // own.
    uint32_t size = ValuesSize();
    values = static_cast<uint8_t*>(AllocAligned(size > 0 ? size : 1, 16));
    if (values && source.values) memcpy(values, source.values, size);
}

uint32_t CLobbyRoom::ValuesSize() const {
    uint32_t size = 0;
    for (int32_t i = 0; i < optionCount; ++i)
        size += options[i].valueSize;
    return size;
}

void CLobbyRoom::ReleaseOptions() {
    FreeAligned(values);
    values = nullptr;
}

void CLobbyRoom::UnpackOptions() {
    if (!values) return;
    // Each value follows its size byte; the packed area ends the options.
    uint32_t at = 1, out = 0;
    for (int32_t i = 0; i < optionCount; ++i) {
        uint32_t size = options[i].valueSize;
        // The size comes from the option table; the packed size byte is only stepped over. For two
        // one-byte options the values lie at bytes 1 and 3. An option that would run past the
        // packed area ends the loop, and the remaining values keep what they held.
        if (at + size > sizeof data.options) break;
        memcpy(values + out, data.options + at, size);
        out += size;
        at += size + 1;
    }
}

uint32_t RoomMemberCount(const tag_KLDROOMMEMBERS& members) {
    int16_t count = members.count;
    if (count < 0) return 0;
    return count > int16_t(kLobbyMaxMembers) ? kLobbyMaxMembers : uint32_t(count);
}

bool IsRoomMember(const tag_KLDROOMMEMBERS& members, uint32_t userId) {
    // The host entry is compared whatever the count says. The loop runs up to and including count,
    // at most 8, which is the last of the nine entries.
    if (members.entries[0].id == userId) return true;
    uint32_t count = RoomMemberCount(members);
    for (uint32_t i = 1; i <= count; ++i)
        if (members.entries[i].id == userId) return true;
    return false;
}

void TerminateField(char* field, size_t size) {
    if (size > 0) field[size - 1] = '\0';
}

void ConvertServerText(char* field, size_t size) {
    if (size == 0) return;
    // The text is copied out first because the field is overwritten below; strnlen keeps the read
    // inside a field that has no NUL.
    std::string in(field, strnlen(field, size));
    std::string out;
    TextUtf8ToCp936(in, out);
    // One byte is held back for the NUL, so a 25-byte name keeps at most 24 bytes. Clearing the
    // whole field then supplies that NUL and removes leftovers of a longer text.
    size_t n = WholeCharacters(out.data(), out.size(), size - 1);
    memset(field, 0, size);
    memcpy(field, out.data(), n);
}
