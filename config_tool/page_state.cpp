// What each page shows, and how it maps to the settings and back.
#include "config_tool/page_state.h"

#include <cstring>

#include "config_tool/address_entry.h"
#include "platform/sys/text.h"

namespace {
// Translates between stored settings and the records the pages display: Fill functions read the
// settings, Read functions write them. Values outside the known choices are folded into a valid
// one on filling, so a fill followed by a read can normalise them in the settings. Texts change
// between CP936 and UTF-8 on the way. Volumes shift by VOLUME_RANGE, so -2500 shows at 7500; the
// sum is made in 64 bits to avoid overflow, then clamped to the slider's range.
int VolumeToPosition(int32_t volume) {
    int64_t position = int64_t(volume) + VOLUME_RANGE;
    if (position < 0) return 0;
    if (position > VOLUME_RANGE) return VOLUME_RANGE;
    return int(position);
}

std::vector<std::string> FilterLines(const std::vector<tag_KLDIPFILTER>& list) {
    std::vector<std::string> lines;
    for (const tag_KLDIPFILTER& entry : list)
        lines.push_back(FormatAddressFilter(entry));
    return lines;
}

std::vector<tag_KLDIPFILTER> FilterEntries(const std::vector<std::string>& lines) {
    std::vector<tag_KLDIPFILTER> entries;
    for (const std::string& line : lines) {
        tag_KLDIPFILTER entry;
        // Lines that do not parse are skipped, and entries past 65535 are dropped.
        if (ParseFilterLine(line, &entry) && entries.size() < 0xFFFF) entries.push_back(entry);
    }
    return entries;
}
} // namespace

OptionsPageState FillOptionsPage(const tag_KLDCONFIG& c) {
    OptionsPageState p;
    // An unknown value such as 7 shows as 2, and ReadOptionsPage then stores 2.
    p.resolution = c.Resolution == 0 ? 0 : c.Resolution == 1 ? 1 : 2;
    p.fullScreen = c.FullScreen != 0;
    p.frameRate60 = c.FrameRate60 != 0;
    p.stageBarrier = c.StageBarrier != 0;
    p.reduceLoad = c.ReduceLoad != 0;
    p.screenShake = c.ScreenShake != 0;
    p.bgmPosition = VolumeToPosition(c.BgmVolume);
    p.sePosition = VolumeToPosition(c.SeVolume);
    p.voicePosition = VolumeToPosition(c.VoiceVolume);
    p.storyDifficulty = c.StoryDifficulty <= 2 ? int(c.StoryDifficulty) : 3;
    p.playMovie = c.PlayMovie != 0;
    p.runInactive = c.RunInactive != 0;
    // Stored values run from 1 to 3 but button indexes from 0 to 2; anything besides 1 and 2 shows
    // as the last button.
    p.loadingPictures = c.LoadingPictures == 1 ? 0 : c.LoadingPictures == 2 ? 1 : 2;
    p.cameraLeft = (c.CameraFlags & 1) != 0;
    p.closeCamera = (c.CameraFlags & 4) != 0;
    p.teleportUpDown = c.TeleportMethod == 0;
    return p;
}

void ReadOptionsPage(const OptionsPageState& p, tag_KLDCONFIG* c) {
    c->Resolution = p.resolution == 0 ? 0 : p.resolution == 1 ? 1 : 2;
    c->FullScreen = p.fullScreen;
    c->FrameRate60 = p.frameRate60;
    c->StageBarrier = p.stageBarrier;
    c->ReduceLoad = p.reduceLoad;
    c->ScreenShake = p.screenShake;
    // Undoes VolumeToPosition: 7500 gives -2500. A stored volume above 0 was clamped to 10000 and
    // comes back as 0.
    c->BgmVolume = p.bgmPosition - VOLUME_RANGE;
    c->SeVolume = p.sePosition - VOLUME_RANGE;
    c->VoiceVolume = p.voicePosition - VOLUME_RANGE;
    c->StoryDifficulty = p.storyDifficulty >= 0 && p.storyDifficulty <= 2 ? uint32_t(p.storyDifficulty) : 3;
    c->PlayMovie = p.playMovie;
    c->RunInactive = p.runInactive;
    c->LoadingPictures = p.loadingPictures == 0 ? 1 : p.loadingPictures == 1 ? 2 : 3;
    // Each choice has a bit for either answer: left with close camera on gives 5, right with it
    // off gives 10. The whole field is replaced, and filling tests only bits 1 and 4.
    c->CameraFlags = (p.cameraLeft ? 1u : 2u) | (p.closeCamera ? 4u : 8u);
    c->TeleportMethod = p.teleportUpDown ? 0 : 1;
}

ConnectionPageState FillConnectionPage(const tag_KLDGAMECONFIG& file) {
    ConnectionPageState p;
    p.name = TextFieldToUtf8(file.PlayerName, sizeof(file.PlayerName));
    p.port = std::to_string(file.NetworkPort);
    p.upnp = file.UseUpnp != 0;
    for (const auto& address : file.ConnectList) {
        // Four zero bytes mark an unused slot, skipped wherever it lies.
        if (address[0] || address[1] || address[2] || address[3])
            p.connectList.push_back(FormatConnectAddress(address));
    }
    p.deniedList = FilterLines(file.DenyIpList);
    p.allowedList = FilterLines(file.AllowIpList);
    p.useAllowed = file.UseAllowList != 0;
    return p;
}

void ReadConnectionPage(const ConnectionPageState& p, tag_KLDGAMECONFIG* file) {
    StoreTextField(p.name, file->PlayerName, sizeof(file->PlayerName));
    file->NetworkPort = ReadPortText(p.port);
    file->UseUpnp = p.upnp;
    size_t filled = 0;
    for (const std::string& line : p.connectList) {
        // The count advances only on success, so the next line reuses a failed line's slot and no
        // gap appears. Testing the bound first keeps the parser inside the array.
        if (filled < CONNECT_LIST_SIZE && ParseConnectLine(line, file->ConnectList[filled])) ++filled;
    }
    // Clears leftover slots, or addresses deleted on the page would survive; three good lines
    // leave slot 3 onward zeroed.
    for (size_t i = filled; i < CONNECT_LIST_SIZE; ++i)
        memset(file->ConnectList[i], 0, 4);
    file->DenyIpList = FilterEntries(p.deniedList);
    file->AllowIpList = FilterEntries(p.allowedList);
    file->UseAllowList = p.useAllowed;
}

KeyPageState FillKeyPage(const tag_KLDCONFIG& config, int player) {
    KeyPageState p;
    // Anything but 1 becomes player 0, and the lookups below use this checked index.
    p.player = player == 1 ? 1 : 0;
    p.keyboard = config.UseKeyboard[p.player] != 0;
    // Buttons count from 0 but labels from 1, so button 0 shows as KEY 1.
    for (int r = 0; r < KEY_ROW_COUNT; ++r)
        p.keyNumber[r] = config.KeyMap[p.player][KEY_ROWS[r].slot] + 1;
    return p;
}

MessagePageState FillMessagePage(const tag_KLDGAMECONFIG& file) {
    MessagePageState p;
    for (int i = 0; i < CHAT_MACRO_COUNT; ++i) {
        const ChatMacro& macro = file.ChatMacros[i];
        p.text[i] = TextFieldToUtf8(macro.text, sizeof(macro.text));
        // Any nonzero destination shows as the team and is stored as 1.
        p.team[i] = macro.destination != 0;
    }
    return p;
}

void ReadMessagePage(const MessagePageState& p, tag_KLDGAMECONFIG* file) {
    for (int i = 0; i < CHAT_MACRO_COUNT; ++i) {
        ChatMacro& macro = file->ChatMacros[i];
        StoreTextField(p.text[i], macro.text, sizeof(macro.text));
        macro.destination = p.team[i] ? 1 : 0;
    }
}

uint16_t ReadPortText(const std::string& text) {
    uint32_t value = 0;
    // Stops at the first non-digit, so "80a1" gives 80 and an empty text 0. "70000" wraps to 4464
    // in the 16-bit result.
    for (char ch : text.substr(0, 15)) {
        if (ch < '0' || ch > '9') break;
        value = value * 10 + uint32_t(ch - '0');
    }
    return uint16_t(value);
}

bool IsPortText(const std::string& text) {
    // The length check comes first so that stoul sees at most 99999 and cannot overflow. Empty
    // text is accepted before stoul, which would throw on it.
    if (text.size() > PORT_TEXT_CHARS) return false;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
    }
    return text.empty() || std::stoul(text) <= 0xFFFF;
}

std::string TextFieldToUtf8(const char* field, size_t size) {
    std::string utf8;
    // strnlen stops at the field's end, so a field filled without a NUL is not read past.
    TextCp936ToUtf8(std::string(field, strnlen(field, size)), utf8);
    return utf8;
}

int Cp936Length(const std::string& utf8) {
    std::string bytes;
    if (!TextUtf8ToCp936(utf8, bytes)) return -1;
    return int(bytes.size());
}

void StoreTextField(const std::string& utf8, char* field, size_t size) {
    // Compared as displayed text, so unedited fields keep even bytes that conversion would not
    // reproduce. The zero test also keeps size - 1 from wrapping.
    if (size == 0 || utf8 == TextFieldToUtf8(field, size)) return;
    std::string bytes;
    TextUtf8ToCp936(utf8, bytes);
    // Cut at the last whole character that fits before the NUL.
    size_t keep = 0;
    while (keep < bytes.size()) {
        // A lead byte takes its trail byte along. With size 4, one ASCII and two double-byte
        // characters stop at 3 bytes, since the next step would reach 5.
        size_t step = TextIsLeadByte(uint8_t(bytes[keep])) && keep + 1 < bytes.size() ? 2 : 1;
        if (keep + step > size - 1) break;
        keep += step;
    }
    // Zeroing first supplies the NUL and removes the old text's tail.
    memset(field, 0, size);
    memcpy(field, bytes.data(), keep);
}
