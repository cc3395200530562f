// The lobby's sample screens laid out for 1024 x 768, and their labelled picture atlas.
#include "tools/sample_content/lobby_content.h"

#include "tools/sample_content/placeholder_art.h"
#include "tools/writers/image_writer.h"
#include "ui/scene.h"

#include <algorithm>
#include <map>

namespace {
// One object of a screen: where it sits in the 1024 x 768 layout and how large it is drawn,
// its parent (null: top level) and the label its picture shows. A group draws only its
// children.
struct Item {
    const char* name;
    int16_t x, y, w, h;
    const char* label;
    const char* parent = nullptr;
    bool group = false;
};

struct Screen {
    const char* file;
    const char* sceneName;
    std::vector<Item> items;
};

// The drifting decoration and the two pictures behind every screen.
std::vector<Item> Backdrop(const char* bg, const char* label) {
    return {
        {bg, 0, 0, 1024, 768, label}, {"mowa", 0, 0, 1024, 768, "MOWA"}, {"kira", 0, 700, 1024, 48, "KIRA"}};
}

std::vector<Item> Join(std::vector<Item> a, const std::vector<Item>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Ten glyphs "n0".."n9" showing the digits; the address digits "n1".."n12" in four groups
// of three under a group (the digit layers' pictures are set by their screens). "n0" sits
// left of the digits, where the address list draws an entry's number.
std::vector<Item> AddressDigits(const char* group, int16_t x, int16_t y) {
    std::vector<Item> items;
    static const char* const names[13] = {"n0", "n1", "n2", "n3",  "n4",  "n5", "n6",
                                          "n7", "n8", "n9", "n10", "n11", "n12"};
    static const char* const digits[13] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "0", "0"};
    if (group) items.push_back({group, x, y, 400, 40, "ADDRESS", nullptr, true});
    for (int p = 0; p < 13; p++) {
        const bool digitLayer = p >= 1 && group;
        const int16_t at = int16_t(digitLayer ? (p - 1) * 28 + (p - 1) / 3 * 16 : x - 60);
        items.push_back(
            {names[p], at, digitLayer ? int16_t(0) : y, 24, 32, digits[p], digitLayer ? group : nullptr});
    }
    return items;
}

std::vector<Item> Conditions() {
    std::vector<Item> items;
    for (const char* name : {"0-19", "20-39", "40-59", "60-79", "80-99", "40mima", "60mima", "80mima",
                             "20ijo", "40ijo", "60ijo", "museigen"})
        items.push_back({name, 0, 0, 200, 28, name});
    static const char* const restrictions[4][2] = {
        {"kinkyo", "NEAR ONLY"}, {"chuukyo", "MIDDLE ONLY"}, {"enkyo", "FAR ONLY"}, {"dore", "ANY RANGE"}};
    for (const auto& r : restrictions)
        items.push_back({r[0], 0, 0, 200, 28, r[1]});
    return items;
}

std::vector<Item> MessageBox() {
    std::vector<Item> items = {
        {"Base1", 212, 284, 600, 200, "MESSAGE"},
        {"Base2", 212, 264, 600, 240, "QUESTION"},
        {"Base3", 212, 244, 600, 280, "MENU"},
        {"Base4", 212, 224, 600, 320, "NOTICE"},
    };
    static const char* const messages[][2] = {
        {"Server", "CONNECTING TO THE SERVER"},
        {"Login", "LOGGING IN"},
        {"RoomCreate", "CREATING THE ROOM"},
        {"RoomInformation", "ASKING FOR DETAILS"},
        {"RoomPass", "CHECKING THE PASSWORD"},
        {"RoomConnect", "JOINING THE ROOM"},
        {"Mkaisen", "TESTING THE LINE"},
        {"Aserv", "THE SERVER REFUSED"},
        {"Anet", "NO NETWORK"},
        {"RoomConnectError", "CANNOT JOIN THE ROOM"},
        {"Akaisen", "LINE TEST FAILED"},
        {"Aver", "WRONG VERSION"},
        {"Aninsyo", "LOGIN REFUSED"},
        {"Mroommei", "NAME THE ROOM"},
        {"RoomInformationError", "NO DETAILS"},
        {"Aninzu", "NOT ENOUGH PLAYERS"},
        {"Apass", "WRONG PASSWORD"},
        {"RoomPassword", "ROOM PASSWORD"},
        {"UserKick", "REMOVE THIS PLAYER"},
        {"NetworkEnd", "LEAVE THE NETWORK"},
        {"RoomQuit", "LEAVE THE ROOM"},
        {"RoomClose", "CLOSE THE ROOM"},
        {"BattleStart", "START THE BATTLE"},
        {"SelectLobby", "LOBBY MENU"},
        {"SelectRoom", "ROOM MENU"},
        {"SelectIpRoom", "ROOM MENU"},
    };
    for (const auto& m : messages)
        items.push_back({m[0], 232, 304, 560, 40, m[1]});
    static const char* const dots[] = {"ten",   "ten2",  "ten3",  "ten4",  "ten5",  "ten6",
                                       "ten7",  "ten8",  "ten9",  "ten10", "ten11", "ten12",
                                       "ten13", "ten14", "ten15", "ten16", "ten17", "ten18"};
    for (int i = 0; i < 18; i++)
        items.push_back({dots[i], int16_t(452 + i % 3 * 40), 400, 24, 24, "."});
    static const char* const choices[][2] = {
        {"Pnewroom", "NEW ROOM"},     {"Pnetoff", "LEAVE"},       {"Ptaisen", "BATTLE"},
        {"Proomchange", "SETTINGS"},  {"Proomoff", "LEAVE ROOM"}, {"Piptaisen", "BATTLE"},
        {"Proomipoff", "LEAVE ROOM"},
    };
    for (int i = 0; i < 7; i++)
        items.push_back({choices[i][0], 362,
                         int16_t(360 + (i < 2   ? i
                                        : i < 5 ? i - 2
                                                : i - 5) *
                                           44),
                         300, 36, choices[i][1]});
    static const char* const answers[] = {"yes", "no",   "yes2", "no2",  "yes3",
                                          "no3", "yes4", "no4",  "yes5", "no5"};
    for (int i = 0; i < 10; i++)
        items.push_back({answers[i], int16_t(i % 2 ? 532 : 332), 420, 160, 40, i % 2 ? "NO" : "YES"});
    return items;
}

const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {"Data\\Network01.sce", "Entrance",
         Join(Backdrop("bg01", "LOBBY ENTRANCE"), {{"Base", 262, 284, 500, 200, "BASE"},
                                                   {"ent_ip02", 312, 310, 400, 48, "DIRECT IP"},
                                                   {"ent_lob02", 312, 380, 400, 48, "LOBBY SERVER"},
                                                   {"ent_ip03", 312, 310, 400, 48, "DIRECT IP"},
                                                   {"ent_lob03", 312, 380, 400, 48, "LOBBY SERVER"},
                                                   {"ent_sen", 312, 360, 400, 8, "-"},
                                                   {"ent_sen2", 312, 430, 400, 8, "-"}})},
        {"Data\\Network02.sce", "ConnectOption",
         Join(Join(Backdrop("bg02", "LOBBY"),
                   {{"Base", 112, 134, 800, 500, "CONNECTION OPTIONS", nullptr, true},
                    {"op_panel", 0, 0, 800, 500, "CONNECTION OPTIONS", "Base"},
                    {"op_set_label", 48, 54, 240, 40, "HOST OR JOIN", "Base"},
                    {"op_ip_label", 48, 124, 240, 40, "ADDRESS", "Base"},
                    {"op_list_label", 48, 194, 240, 40, "ADDRESS LIST", "Base"},
                    {"op_pl_label", 48, 264, 240, 40, "PLAYER NAME", "Base"},
                    {"op_ok_label", 48, 334, 240, 40, "OK", "Base"},
                    {"op_set02", 152, 184, 720, 48, "HOST OR JOIN"},
                    {"op_ip02", 152, 254, 720, 48, "ADDRESS"},
                    {"op_list02", 152, 324, 720, 48, "ADDRESS LIST"},
                    {"op_pl02", 152, 394, 720, 48, "PLAYER NAME"},
                    {"op_ok02", 152, 464, 720, 48, "OK"},
                    {"op_set_01", 452, 188, 160, 40, "HOST"},
                    {"op_set_02", 652, 188, 160, 40, "JOIN"}}),
              AddressDigits("ClientIP", 452, 262))},
        {"Data\\Network03.sce", "Login",
         Join(Backdrop("bg02", "LOBBY"), {{"Base", 212, 234, 600, 300, "LOGIN", nullptr, true},
                                          {"login_panel", 0, 0, 600, 300, "LOGIN", "Base"},
                                          {"login_name", 30, 36, 200, 28, "NAME", "Base"},
                                          {"login_pass", 30, 136, 200, 28, "PASSWORD", "Base"},
                                          {"login_ok", 200, 220, 200, 48, "LOG IN", "Base"},
                                          {"login2", 412, 454, 200, 48, "LOGIN BUTTON"}})},
        {"Data\\Network04.sce", "Lobby",
         Join(Backdrop("bg02", "LOBBY"), {{"Base", 16, 64, 992, 640, "MAIN LOBBY"},
                                          {"chat", 340, 64, 344, 640, "CHAT"},
                                          {"chat_loc", 0, 0, 20, 20, "LOCK"},
                                          {"chat_in", 0, 0, 20, 20, "IN"},
                                          {"help_lobby", 0, 0, 2400, 32, "HELP LOBBY"},
                                          {"Select1", 16, 64, 324, 40, "ROOMS"},
                                          {"Select2", 340, 64, 344, 40, "CHAT"},
                                          {"Select3", 684, 64, 324, 40, "USERS"},
                                          {"chat_bar", 320, 110, 16, 40, "BAR"},
                                          {"chat_bar2", 664, 110, 16, 40, "BAR"},
                                          {"chat_bar3", 988, 110, 16, 40, "BAR"}})},
        {"Data\\Network05.sce", "Room",
         Join(Backdrop("bg02", "LOBBY"), {{"Base", 16, 64, 992, 640, "ROOM"},
                                          {"help_room", 0, 0, 2400, 32, "HELP ROOM"},
                                          {"tab_op", 0, 700, 1024, 48, "LOBBY TAB"},
                                          {"Tab", 0, 0, 1024, 48, "LOBBY TAB OPEN"},
                                          {"Select1", 16, 64, 488, 40, "CHAT"},
                                          {"Select2", 504, 64, 488, 40, "MEMBERS"},
                                          {"chat_bar", 484, 110, 16, 40, "BAR"},
                                          {"chat_bar2", 988, 110, 16, 40, "BAR"}})},
        {"Data\\Network06.sce", "Message", MessageBox()},
        {"Data\\Network07.sce", "AddressList",
         Join(Join(Backdrop("bg02", "LOBBY"), {{"Top", 40, 40, 944, 688, "ADDRESS LIST"}}),
              Join(AddressDigits("ListDigits", 150, 92), {{"n13", 114, 92, 24, 32, "0"}}))},
        {"Data\\Network08.sce",
         "UserInformation",
         {{"Base", 262, 184, 500, 480, "USER INFORMATION", nullptr, true},
          {"user_panel", 0, 0, 500, 480, "USER INFORMATION", "Base"},
          {"user_picture", 34, 48, 128, 128, "PICTURE", "Base"},
          {"user_rating", 34, 200, 160, 24, "RATING", "Base"},
          {"user_games", 34, 232, 160, 24, "GAMES", "Base"},
          {"user_wins", 34, 264, 160, 24, "WINS", "Base"},
          {"user_losses", 34, 296, 160, 24, "LOSSES", "Base"},
          {"user_draws", 34, 328, 160, 24, "DRAWS", "Base"},
          {"user_rate", 34, 360, 160, 24, "WIN RATE", "Base"},
          {"user_points", 34, 392, 160, 24, "POINTS", "Base"},
          {"taisyutu", 412, 610, 200, 40, "KICK"}}},
        {"Data\\Network09.sce", "RoomCreate",
         Join({{"Base", 212, 184, 600, 400, "ROOM CREATION"},
               {"sentaku2", 572, 294, 52, 28, "PREV"},
               {"sentaku", 836, 294, 52, 28, "NEXT"},
               {"sentaku4", 572, 326, 52, 28, "PREV"},
               {"sentaku3", 836, 326, 52, 28, "NEXT"},
               {"Broomset1", 262, 520, 240, 44, "CREATE"},
               {"Bvsstart1", 522, 520, 240, 44, "CHANGE"},
               {"Broomset2", 262, 520, 240, 44, "CREATE"},
               {"Bvsstart2", 522, 520, 240, 44, "CHANGE"}},
              Conditions())},
        {"Data\\Network10.sce", "RoomInformation",
         Join({{"Base", 212, 184, 600, 400, "ROOM INFORMATION"},
               {"Btest1", 262, 520, 240, 44, "LINE TEST"},
               {"Broomin1", 522, 520, 240, 44, "JOIN"},
               {"Btest2", 262, 520, 240, 44, "LINE TEST"},
               {"Broomin2", 522, 520, 240, 44, "JOIN"}},
              Conditions())},
    };
    return screens;
}

constexpr uint32_t kAtlasSize = 1024;

uint32_t RoundUp4(uint32_t v) {
    return (v + 3) & ~3u;
}

// A cell of the atlas for each label, packed in rows, tallest first; large pictures are
// kept smaller in the atlas and scaled up where they are drawn.
struct Cell {
    uint32_t x, y, w, h;
};

uint16_t To565(uint32_t argb) {
    return uint16_t(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

class Atlas {
  public:
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kAtlasSize) * kAtlasSize, 0xFF000000);

    // The cell size of a label drawn w x h (its first use decides).
    void Want(const std::string& label, uint32_t w, uint32_t h) {
        if (sizes_.count(label)) return;
        const uint32_t shrink = std::max({1u, (w + 255) / 256, (h + 127) / 128});
        sizes_[label] = {RoundUp4(std::max(16u, w / shrink)), RoundUp4(std::max(16u, h / shrink))};
    }

    bool Pack(std::string* reason) {
        std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> order(sizes_.begin(),
                                                                                 sizes_.end());
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
        uint32_t x = 0, y = 0, rowHeight = 0;
        for (const auto& [label, size] : order) {
            const auto [cw, ch] = size;
            if (x + cw > kAtlasSize) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
            }
            if (y + ch > kAtlasSize) {
                *reason = "the lobby atlas is full at " + label;
                return false;
            }
            Draw(label, Cell{x, y, cw, ch});
            x += cw;
            rowHeight = std::max(rowHeight, ch);
        }
        return true;
    }

    Cell CellOf(const std::string& label) const { return cells_.at(label); }

    // The atlas as DXT1: every 4 x 4 block lies in one cell, of two colours.
    std::vector<uint8_t> Dds() const {
        std::vector<uint8_t> blocks;
        blocks.reserve(size_t(kAtlasSize) * kAtlasSize / 2);
        for (uint32_t by = 0; by < kAtlasSize; by += 4)
            for (uint32_t bx = 0; bx < kAtlasSize; bx += 4) {
                const uint32_t bg = pixels[size_t(by) * kAtlasSize + bx];
                uint32_t other = bg, indices = 0;
                for (uint32_t p = 0; p < 16; p++) {
                    const uint32_t c = pixels[size_t(by + p / 4) * kAtlasSize + bx + p % 4];
                    if (c != bg) {
                        other = c;
                        indices |= 1u << (2 * p);
                    }
                }
                const ImageBytes block = Dxt1Block(To565(bg), To565(other), indices);
                blocks.insert(blocks.end(), block.begin(), block.end());
            }
        return WriteDdsBlocks(kAtlasSize, kAtlasSize, 0x31545844u /* "DXT1" */, blocks);
    }

  private:
    void Draw(const std::string& label, const Cell& cell) {
        const std::vector<uint8_t> mask = RenderLabel(cell.w, cell.h, label);
        const uint32_t bg = LabelBackground(label), ink = LabelInk(bg);
        for (uint32_t y = 0; y < cell.h; y++)
            for (uint32_t x = 0; x < cell.w; x++)
                pixels[size_t(cell.y + y) * kAtlasSize + cell.x + x] =
                    mask[size_t(y) * cell.w + x] ? ink : bg;
        cells_[label] = cell;
    }
    std::map<std::string, std::pair<uint32_t, uint32_t>> sizes_;
    std::map<std::string, Cell> cells_;
};

// One screen's scene: each object shows its cell (the value of its Rect track, as the
// Photoshop builder leaves it) scaled to its size at its place, visible.
bool BuildScene(const Screen& screen, const Atlas& atlas, CSceneResource* scene, std::string* reason) {
    scene->SetName(screen.sceneName);
    for (const Item& item : screen.items) {
        const Cell cell = atlas.CellOf(item.label);
        auto* o = new CSceneObject(item.name, nullptr);
        o->block.visible = 1;
        o->block.hideOwnQuad = item.group ? 1 : 0;
        o->block.anchor = 1 | 16; // left, top
        o->block.base.position = CkldVector3::Make(float(item.x), float(item.y), 0.0f);
        if (!item.group)
            o->block.base.scale =
                CkldVector2::Make(float(item.w) / float(cell.w), float(item.h) / float(cell.h));
        o->rect.currentValue =
            CRect::Make(float(cell.x), float(cell.y), float(cell.x + cell.w), float(cell.y + cell.h));
        CSceneObject* parent = item.parent ? scene->FindObject(item.parent) : nullptr;
        if (!(parent ? parent->AppendChild(o) : scene->AppendObject(o))) {
            DestroyObject(o);
            *reason = std::string("cannot add ") + item.name;
            return false;
        }
    }
    return true;
}
} // namespace

const std::vector<LobbySceneSpec>& LobbyScenes() {
    static std::vector<LobbySceneSpec> specs;
    if (specs.empty())
        for (const Screen& s : Screens()) {
            LobbySceneSpec spec{s.file, {}};
            for (const Item& item : s.items)
                spec.names.push_back(item.name);
            specs.push_back(spec);
        }
    return specs;
}

int BuildLobbyContent(const std::string& folder, std::vector<uint8_t>* atlasBytes, std::string* reason) {
    Atlas atlas;
    for (const Screen& screen : Screens())
        for (const Item& item : screen.items)
            atlas.Want(item.label, uint32_t(item.w), uint32_t(item.h));
    if (!atlas.Pack(reason)) return 0;
    for (const Screen& screen : Screens()) {
        CSceneResource scene;
        if (!BuildScene(screen, atlas, &scene, reason)) return 0;
        std::string path = folder + screen.file;
        for (char& c : path)
            if (c == '\\') c = '/';
        if (!scene.SaveSceneFile(path.c_str())) {
            *reason = "cannot write " + path;
            return 0;
        }
    }
    *atlasBytes = atlas.Dds();
    return 1;
}
