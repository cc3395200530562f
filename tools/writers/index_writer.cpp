/*
 * Builds binary index, character and stage files, and the text head of a mission file, in memory
 * as strings. The three index builders share one shape: a little-endian version, a few count
 * bytes, then fixed 260-byte name fields. The stage file is a zeroed buffer with its fields
 * patched in at fixed offsets.
 */
#include "tools/writers/index_writer.h"
#include "platform/formats/byte_order.h"
#include "tools/writers/chara_file_writer.h"

std::string MakeNameField(const std::string& name) {
    std::string field = name.substr(0, 260);
    field.resize(260, '\0');
    return field;
}

namespace {
std::string Head(uint16_t version, std::initializer_list<uint8_t> counts) {
    std::string out;
    AppendLe16(&out, version);
    for (uint8_t c : counts)
        out.push_back(char(c));
    return out;
}

std::string Names(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += MakeNameField(n);
    return out;
}
} // namespace

std::string MakeCharaUnity(const std::vector<std::string>& files, uint8_t selectable, uint8_t story,
                           uint16_t version) {
    return Head(version, {uint8_t(files.size()), selectable, story}) + Names(files);
}

std::string MakeStageUnity(const std::vector<std::string>& files, uint8_t selectable, uint16_t version) {
    return Head(version, {uint8_t(files.size()), selectable}) + Names(files);
}

std::string MakeMissionUnity(const std::vector<std::string>& entries, uint16_t version) {
    return Head(version, {uint8_t(entries.size())}) + Names(entries);
}

std::string MakeCharaFile(const std::string& characterName, const std::string& modelFile,
                          uint8_t rosterIndex) {
    TestChara c;
    // The names are cut to 31 and 259 characters before the head is filled. The return below calls
    // the overload that takes a TestChara, not this function again.
    SetCharaHead(&c, characterName.substr(0, 31), modelFile.substr(0, 259), rosterIndex);
    return MakeCharaFile(c);
}

std::string MakeStageFile(const std::string& modelFile, const std::string& collisionFile,
                          uint32_t collisionFlag) {
    std::string file(1672, '\0');
    // A cut to 259 characters leaves each 260-byte field a closing NUL. Old and new lengths match,
    // so the size stays 1672: the model name fills bytes 32 to 291, the collision name 292 to 551.
    file.replace(32, 260, MakeNameField(modelFile.substr(0, 259)));
    file.replace(292, 260, MakeNameField(collisionFile.substr(0, 259)));
    PutLe32(&file[824], collisionFlag);
    return file;
}

std::string MakeMissionHead(const MissionHead& head) {
    std::string out = "\"" + head.caption + "\"\r\n" + std::to_string(head.scoringKind) + "\r\n";
    for (const std::string& d : head.details)
        out += "\"" + d + "\"\r\n";
    return out;
}
