// The lobby's sample screens laid out for 1024 x 768, and their picture atlas.
#include "tools/sample_content/lobby_content.h"

#include "tools/sample_content/dxt_encoder.h"
#include "tools/sample_content/figure_paint.h"
#include "tools/sample_content/placeholder_art.h"
#include "tools/sample_content/sheet_art.h"
#include "ui/scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {
// How a picture is painted. Panels and backdrops are opaque; frames, texts, marks and dots
// are clear around what they show.
enum Style : uint8_t {
    STYLE_BACKDROP, // a screen's background: a deep blue blend with light bands
    STYLE_BAND,     // the drifting band along the bottom
    STYLE_PANEL,    // a window: a dark fill in its title's shade and a light border (the title a text of its
                    // own)
    STYLE_HEADERS,  // a window whose column headers are half clear, so a tab mark shows under them
    STYLE_FRAME,    // a gold border, clear inside: a row's cursor, a field's box
    STYLE_OUTLINE,  // a light border, clear inside: a column's outline
    STYLE_BUTTON,   // a choice: gold text and border on a dark fill, a mark before it
    STYLE_LIT,      // the same choice under the cursor: dark text on gold
    STYLE_TEXT,     // white text outlined in black on a clear ground
    STYLE_TITLE,    // a window's title: gold text on a clear ground
    STYLE_MESSAGE,  // a message's text on a strip in its own shade
    STYLE_HELP,     // the scrolling help strip: its text on a dark bar
    STYLE_DOT,      // a progress dot
    STYLE_LOCK,     // the mark of a room with a password
    STYLE_STATUS,   // the mark of a user whose status is set
    STYLE_BAR,      // a scroll bar's thumb
    STYLE_DIGIT,    // a digit glyph
};

// One object of a screen: where it sits in the 1024 x 768 layout and how large it is drawn,
// its parent (empty: top level), what its picture shows and how. A group draws only its
// children.
struct Item {
    std::string name;
    int16_t x, y, w, h;
    Style style;
    std::string text;
    std::string parent = {};
    bool group = false;
};

struct Screen {
    const char* file;
    const char* sceneName;
    std::vector<Item> items;
};

Item Group(const std::string& name, int16_t x, int16_t y, int16_t w, int16_t h,
           const std::string& parent = {}) {
    return {name, x, y, w, h, STYLE_PANEL, "", parent, true};
}

// The background and the band along the bottom of every screen ("mowa" is bound but never
// drawn).
std::vector<Item> Backdrop(const char* bg) {
    return {{bg, 0, 0, 1024, 768, STYLE_BACKDROP, ""},
            {"mowa", 0, 0, 1024, 768, STYLE_BACKDROP, ""},
            {"kira", 0, 716, 1024, 48, STYLE_BAND, ""}};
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
    static const char* const digits[13] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "0", "0"};
    if (group) items.push_back(Group(group, x, y, 400, 40));
    for (int p = 0; p < 13; p++) {
        const bool digitLayer = p >= 1 && group;
        const int16_t at = int16_t(digitLayer ? (p - 1) * 28 + (p - 1) / 3 * 16 : x - 60);
        items.push_back({"n" + std::to_string(p), at, digitLayer ? int16_t(0) : y, 24, 32, STYLE_DIGIT,
                         digits[p], digitLayer ? group : ""});
    }
    return items;
}

// The room's entry conditions (by rating) and character restrictions, each a short text the
// screens draw beside its label.
std::vector<Item> Conditions() {
    std::vector<Item> items;
    static const char* const conditions[][2] = {
        {"0-19", "0-19"},   {"20-39", "20-39"},     {"40-59", "40-59"},     {"60-79", "60-79"},
        {"80-99", "80-99"}, {"40mima", "UNDER 40"}, {"60mima", "UNDER 60"}, {"80mima", "UNDER 80"},
        {"20ijo", "20 UP"}, {"40ijo", "40 UP"},     {"60ijo", "60 UP"},     {"museigen", "ANY"}};
    for (const auto& c : conditions)
        items.push_back({c[0], 0, 0, 84, 28, STYLE_TEXT, c[1]});
    static const char* const restrictions[4][2] = {
        {"kinkyo", "NEAR"}, {"chuukyo", "MIDDLE"}, {"enkyo", "FAR"}, {"dore", "ANY"}};
    for (const auto& r : restrictions)
        items.push_back({r[0], 0, 0, 84, 28, STYLE_TEXT, r[1]});
    return items;
}

// The message box: four window sizes, and each message a group of its text with, where it
// has them, its three progress dots, its yes and no or its menu's choices (the box lights the
// one under the cursor and dims the others), or the key that dismisses it.
std::vector<Item> MessageBox() {
    std::vector<Item> items = {
        {"Base1", 212, 284, 600, 200, STYLE_PANEL, ""},
        {"Base2", 212, 264, 600, 240, STYLE_PANEL, ""},
        {"Base3", 212, 244, 600, 280, STYLE_PANEL, ""},
        {"Base4", 212, 224, 600, 320, STYLE_PANEL, ""},
    };
    enum Kind { WAIT, ALERT, ASK, PASSWORD, MENU };
    struct Message {
        const char* name;
        const char* text;
        Kind kind;
        std::vector<const char*> parts; // dots, yes and no, or the choices
        std::vector<const char*> labels = {};
    };
    const std::vector<Message> messages = {
        {"Server", "CONNECTING TO THE SERVER", WAIT, {"ten4", "ten5", "ten6"}},
        {"Login", "LOGGING IN", WAIT, {"ten7", "ten8", "ten9"}},
        {"RoomCreate", "CREATING THE ROOM", WAIT, {"ten10", "ten11", "ten12"}},
        {"RoomInformation", "ASKING FOR DETAILS", WAIT, {"ten13", "ten14", "ten15"}},
        {"RoomPass", "CHECKING THE PASSWORD", WAIT, {"ten", "ten2", "ten3"}},
        {"RoomConnect", "JOINING THE ROOM", WAIT, {"ten16", "ten17", "ten18"}},
        {"Mkaisen", "TESTING THE LINE", WAIT, {}},
        {"Aserv", "THE SERVER REFUSED", ALERT, {}},
        {"Anet", "NO NETWORK", ALERT, {}},
        {"RoomConnectError", "CANNOT JOIN THE ROOM", ALERT, {}},
        {"Akaisen", "LINE TEST FAILED", ALERT, {}},
        {"Aver", "WRONG VERSION", ALERT, {}},
        {"Aninsyo", "LOGIN REFUSED", ALERT, {}},
        {"Mroommei", "NAME THE ROOM", ALERT, {}},
        {"RoomInformationError", "NO DETAILS", ALERT, {}},
        {"Aninzu", "NOT ENOUGH PLAYERS", ALERT, {}},
        {"Apass", "WRONG PASSWORD", ALERT, {}},
        {"RoomPassword", "ROOM PASSWORD", PASSWORD, {}},
        {"UserKick", "REMOVE THIS PLAYER", ASK, {"yes", "no"}},
        {"NetworkEnd", "LEAVE THE NETWORK", ASK, {"yes2", "no2"}},
        {"RoomQuit", "LEAVE THE ROOM", ASK, {"yes3", "no3"}},
        {"RoomClose", "CLOSE THE ROOM", ASK, {"yes5", "no5"}},
        {"BattleStart", "START THE BATTLE", ASK, {"yes4", "no4"}},
        {"SelectLobby", "LOBBY MENU", MENU, {"Pnewroom", "Pnetoff"}, {"NEW ROOM", "LEAVE THE LOBBY"}},
        {"SelectRoom",
         "ROOM MENU",
         MENU,
         {"Ptaisen", "Proomchange", "Proomoff"},
         {"START THE BATTLE", "ROOM SETTINGS", "LEAVE THE ROOM"}},
        {"SelectIpRoom",
         "ROOM MENU",
         MENU,
         {"Piptaisen", "Proomipoff"},
         {"START THE BATTLE", "LEAVE THE ROOM"}},
    };
    for (const Message& m : messages) {
        items.push_back(Group(m.name, 232, 304, 560, 40));
        const std::string text = m.kind == ASK ? std::string(m.text) + "?" : m.text;
        items.push_back({std::string(m.name) + "Text", 0, 0, 560, 40, STYLE_MESSAGE, text, m.name});
        switch (m.kind) {
        case WAIT:
            for (size_t k = 0; k < m.parts.size(); ++k)
                items.push_back({m.parts[k], int16_t(220 + 40 * k), 96, 24, 24, STYLE_DOT, "", m.name});
            break;
        case ALERT:
            items.push_back({std::string(m.name) + "Key", 160, 100, 240, 32, STYLE_TEXT, "Z: OK", m.name});
            break;
        case PASSWORD:
            items.push_back({std::string(m.name) + "Field", 160, 72, 240, 40, STYLE_FRAME, "", m.name});
            items.push_back(
                {std::string(m.name) + "Key", 80, 124, 400, 28, STYLE_TEXT, "TYPE IT, THEN RETURN", m.name});
            break;
        case ASK:
            items.push_back({m.parts[0], 100, 116, 160, 40, STYLE_BUTTON, "YES", m.name});
            items.push_back({m.parts[1], 300, 116, 160, 40, STYLE_BUTTON, "NO", m.name});
            break;
        case MENU:
            for (size_t k = 0; k < m.parts.size(); ++k)
                items.push_back(
                    {m.parts[k], 110, int16_t(56 + 44 * k), 340, 36, STYLE_BUTTON, m.labels[k], m.name});
            break;
        }
    }
    return items;
}

// A window's row labels, each a text at the window's left.
std::vector<Item> Labels(const std::string& parent,
                         std::vector<std::pair<const char*, std::array<int16_t, 2>>> rows, int16_t w = 200) {
    std::vector<Item> items;
    for (const auto& [text, at] : rows)
        items.push_back({parent + "_" + text, at[0], at[1], w, 22, STYLE_TEXT, text, parent});
    return items;
}

const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {"Data\\Network01.sce", "Entrance",
         // The entrance draws its background alone: the rest of its objects are bound by no
         // screen and show nothing.
         Join(Backdrop("bg01"), {Group("Base", 262, 284, 500, 200), Group("ent_ip02", 312, 310, 400, 48),
                                 Group("ent_lob02", 312, 380, 400, 48), Group("ent_ip03", 312, 310, 400, 48),
                                 Group("ent_lob03", 312, 380, 400, 48), Group("ent_sen", 312, 362, 400, 4),
                                 Group("ent_sen2", 312, 432, 400, 4)})},
        {"Data\\Network02.sce", "ConnectOption",
         Join(Join(Join(Backdrop("bg02"),
                        {Group("Base", 112, 134, 800, 500),
                         {"op_panel", 0, 0, 800, 500, STYLE_PANEL, "CONNECTION OPTIONS", "Base"},
                         {"op_panel_title", 12, 6, 232, 22, STYLE_TITLE, "CONNECTION OPTIONS", "Base"}}),
                   Join(Labels("Base", {{"HOST OR JOIN", {48, 54}},
                                        {"ADDRESS", {48, 124}},
                                        {"ADDRESS LIST", {48, 194}},
                                        {"PLAYER NAME", {48, 264}},
                                        {"OK", {48, 334}}}),
                        {{"op_set02", 148, 180, 728, 56, STYLE_FRAME, ""},
                         {"op_ip02", 148, 250, 728, 56, STYLE_FRAME, ""},
                         {"op_list02", 148, 320, 728, 56, STYLE_FRAME, ""},
                         {"op_pl02", 148, 390, 728, 56, STYLE_FRAME, ""},
                         {"op_ok02", 148, 460, 728, 56, STYLE_FRAME, ""},
                         {"op_set_01", 452, 188, 160, 40, STYLE_LIT, "HOST"},
                         {"op_set_02", 652, 188, 160, 40, STYLE_LIT, "JOIN"}})),
              AddressDigits("ClientIP", 452, 262))},
        {"Data\\Network03.sce", "Login",
         Join(Join(Backdrop("bg02"), {Group("Base", 212, 234, 600, 300),
                                      {"login_panel", 0, 0, 600, 300, STYLE_PANEL, "LOGIN", "Base"},
                                      {"login_panel_title", 12, 6, 76, 22, STYLE_TITLE, "LOGIN", "Base"},
                                      {"login_field", 240, 28, 330, 44, STYLE_FRAME, "", "Base"},
                                      {"login_field2", 240, 128, 330, 44, STYLE_FRAME, "", "Base"},
                                      {"login_ok", 200, 220, 200, 48, STYLE_BUTTON, "LOG IN", "Base"},
                                      {"login2", 412, 454, 200, 48, STYLE_LIT, "LOG IN"}}),
              Labels("Base", {{"NAME", {30, 36}}, {"PASSWORD", {30, 136}}}))},
        {"Data\\Network04.sce", "Lobby",
         Join(Backdrop("bg02"),
              {{"Base", 16, 64, 992, 640, STYLE_HEADERS, "MAIN LOBBY:ROOMS|CHAT|USERS"},
               {"chat", 288, 64, 516, 640, STYLE_OUTLINE, ""},
               {"chat_loc", 0, 0, 16, 16, STYLE_LOCK, ""},
               {"chat_in", 0, 0, 12, 12, STYLE_STATUS, ""},
               {"help_lobby", 0, 0, 2400, 32, STYLE_HELP,
                "UP DOWN: CHOOSE   LEFT RIGHT: ROOMS CHAT USERS   Z: OPEN   RETURN: SAY, OR THE LOBBY "
                "MENU"},
               {"Select1", 16, 64, 272, 40, STYLE_LIT, "ROOMS"},
               {"Select2", 288, 64, 516, 40, STYLE_LIT, "CHAT"},
               {"Select3", 804, 64, 204, 40, STYLE_LIT, "USERS"},
               {"chat_bar", 272, 110, 12, 40, STYLE_BAR, ""},
               {"chat_bar2", 788, 110, 12, 40, STYLE_BAR, ""},
               {"chat_bar3", 992, 110, 12, 40, STYLE_BAR, ""}})},
        {"Data\\Network05.sce", "Room",
         Join(Backdrop("bg02"),
              {{"Base", 16, 64, 992, 640, STYLE_HEADERS, "ROOM:CHAT|MEMBERS"},
               {"help_room", 0, 0, 2400, 32, STYLE_HELP,
                "LEFT RIGHT: CHAT MEMBERS   UP DOWN: CHOOSE   Z: A MEMBER   RETURN: SAY, OR THE ROOM "
                "MENU   F1: THE LOBBY"},
               {"tab_op", 0, 716, 1024, 48, STYLE_BUTTON, "THE LOBBY"},
               {"Tab", 0, 0, 1024, 48, STYLE_LIT, "THE LOBBY"},
               {"Select1", 16, 64, 788, 40, STYLE_LIT, ""},
               {"Select2", 804, 64, 204, 40, STYLE_LIT, ""},
               {"chat_bar", 788, 110, 12, 40, STYLE_BAR, ""},
               {"chat_bar2", 992, 110, 12, 40, STYLE_BAR, ""}})},
        {"Data\\Network06.sce", "Message", MessageBox()},
        {"Data\\Network07.sce", "AddressList",
         Join(Join(Backdrop("bg02"), {Group("Top", 40, 40, 944, 688),
                                      {"list_panel", 0, 0, 944, 688, STYLE_PANEL, "ADDRESS LIST", "Top"},
                                      {"list_title", 12, 6, 176, 22, STYLE_TITLE, "ADDRESS LIST", "Top"}}),
              Join(AddressDigits("ListDigits", 150, 92), {{"n13", 114, 92, 24, 32, STYLE_DIGIT, "0"}}))},
        {"Data\\Network08.sce", "UserInformation",
         Join({Group("Base", 262, 184, 500, 480),
               {"user_panel", 0, 0, 500, 480, STYLE_PANEL, "USER INFORMATION", "Base"},
               {"user_panel_title", 12, 6, 208, 22, STYLE_TITLE, "USER INFORMATION", "Base"},
               {"user_picture", 32, 46, 132, 132, STYLE_FRAME, "", "Base"},
               {"taisyutu", 412, 610, 200, 40, STYLE_LIT, "REMOVE"}},
              Labels("Base", {{"RATING", {40, 200}},
                              {"GAMES", {40, 232}},
                              {"WINS", {40, 264}},
                              {"LOSSES", {40, 296}},
                              {"DRAWS", {40, 328}},
                              {"WIN RATE", {40, 360}},
                              {"POINTS", {40, 392}}}))},
        {"Data\\Network09.sce", "RoomCreate",
         Join(Join({Group("Base", 212, 184, 600, 400),
                    {"create_panel", 0, 0, 600, 400, STYLE_PANEL, "ROOM FORM", "Base"},
                    {"create_panel_title", 12, 6, 64, 22, STYLE_TITLE, "ROOM", "Base"},
                    {"sentaku2", 592, 294, 32, 28, STYLE_LIT, "<"},
                    {"sentaku", 716, 294, 32, 28, STYLE_LIT, ">"},
                    {"sentaku4", 592, 326, 32, 28, STYLE_LIT, "<"},
                    {"sentaku3", 716, 326, 32, 28, STYLE_LIT, ">"},
                    {"Broomset1", 392, 520, 240, 44, STYLE_BUTTON, "CREATE"},
                    {"Bvsstart1", 392, 520, 240, 44, STYLE_BUTTON, "CHANGE"},
                    {"Broomset2", 392, 520, 240, 44, STYLE_LIT, "CREATE"},
                    {"Bvsstart2", 392, 520, 240, 44, STYLE_LIT, "CHANGE"}},
                   Labels("Base",
                          {{"NAME", {24, 62}},
                           {"RATING", {24, 108}},
                           {"RANGE", {24, 140}},
                           {"PASSWORD", {24, 162}},
                           {"COMMENT", {24, 202}}},
                          160)),
              Conditions())},
        {"Data\\Network10.sce", "RoomInformation",
         Join(Join({Group("Base", 212, 184, 600, 500),
                    {"info_panel", 0, 0, 600, 500, STYLE_PANEL, "ROOM INFORMATION", "Base"},
                    {"info_panel_title", 12, 6, 208, 22, STYLE_TITLE, "ROOM INFORMATION", "Base"},
                    {"Btest1", 262, 604, 240, 44, STYLE_BUTTON, "LINE TEST"},
                    {"Broomin1", 522, 604, 240, 44, STYLE_BUTTON, "JOIN"},
                    {"Btest2", 262, 604, 240, 44, STYLE_LIT, "LINE TEST"},
                    {"Broomin2", 522, 604, 240, 44, STYLE_LIT, "JOIN"},
                    {"info_keys", 24, 472, 552, 24, STYLE_TEXT,
                     "UP DOWN: LINE TEST, JOIN   Z ON NEITHER: CLOSE", "Base"}},
                   Labels("Base", {{"NAME", {24, 36}},
                                   {"RATING", {24, 124}},
                                   {"RANGE", {24, 156}},
                                   {"MEMBERS", {424, 100}},
                                   {"COMMENT", {24, 330}}})),
              Conditions())},
    };
    return screens;
}

constexpr uint32_t kAtlasSize = 1024;
const uint32_t kInk = 0xFFFFFFFF, kOutline = 0xFF000000, kGold = 0xFFF0C040, kNavy = 0xFF182238;
const uint32_t kBorderLight = 0xFFA8C0E0;

uint32_t RoundUp4(uint32_t v) {
    return (v + 3) & ~3u;
}

// The name whose shade fills a window or a message's strip: a window's title (before the
// colon of one with headers), a message's text without its question mark.
std::string ShadeName(const Item& item) {
    if (item.style == STYLE_HEADERS) return item.text.substr(0, item.text.find(':'));
    if (item.style == STYLE_MESSAGE && !item.text.empty() && item.text.back() == '?')
        return item.text.substr(0, item.text.size() - 1);
    return item.text;
}

// The key of a picture in the atlas: its style and what it shows; every group shares one
// small cell, never drawn.
std::string KeyOf(const Item& item) {
    return item.group ? "group" : std::to_string(int(item.style)) + ":" + item.text;
}

struct Cell {
    uint32_t x, y, w, h;
};

class Atlas {
  public:
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kAtlasSize) * kAtlasSize, 0);

    // The cell of a picture drawn w x h (its first use decides): large pictures are kept
    // smaller in the atlas and scaled up where they are drawn; the help strips keep their text
    // readable, only twice as wide.
    void Want(const Item& item) {
        const std::string key = KeyOf(item);
        if (wants_.count(key)) return;
        const uint32_t w = item.group ? 16 : uint32_t(item.w), h = item.group ? 16 : uint32_t(item.h);
        uint32_t cw, ch;
        if (item.style == STYLE_HELP) {
            cw = RoundUp4(w / 3), ch = RoundUp4(h / 2);
        } else {
            // Backdrops are blends and windows plain: they take small cells; text takes more.
            const bool plain = item.style == STYLE_BACKDROP || item.style == STYLE_BAND;
            const bool window = item.style == STYLE_PANEL || item.style == STYLE_HEADERS ||
                                item.style == STYLE_FRAME || item.style == STYLE_OUTLINE;
            const bool choice = item.style == STYLE_BUTTON || item.style == STYLE_LIT;
            const bool headers = item.style == STYLE_HEADERS;
            const uint32_t mw = plain ? 128 : headers ? 400 : window ? 160 : choice ? 512 : 320;
            const uint32_t mh = plain ? 96 : headers ? 256 : window ? 100 : 256;
            const uint32_t shrink = std::max({1u, (w + mw - 1) / mw, (h + mh - 1) / mh});
            cw = RoundUp4(std::max(16u, w / shrink)), ch = RoundUp4(std::max(16u, h / shrink));
        }
        wants_[key] = {item, cw, ch};
    }

    bool Pack(std::string* reason) {
        std::vector<std::pair<std::string, Want_>> order(wants_.begin(), wants_.end());
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.second.h > b.second.h; });
        uint32_t x = 0, y = 0, rowHeight = 0;
        for (const auto& [key, want] : order) {
            if (x + want.w > kAtlasSize) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
            }
            if (y + want.h > kAtlasSize) {
                *reason = "the lobby atlas is full at " + key;
                return false;
            }
            Draw(key, want.item, Cell{x, y, want.w, want.h});
            x += want.w;
            rowHeight = std::max(rowHeight, want.h);
        }
        return true;
    }

    Cell CellOf(const Item& item) const { return cells_.at(KeyOf(item)); }
    std::vector<uint8_t> Dds() const { return EncodeDxtDds(kAtlasSize, kAtlasSize, pixels); }

  private:
    struct Want_ {
        Item item;
        uint32_t w, h;
    };
    void Put(const Cell& c, uint32_t x, uint32_t y, uint32_t argb) {
        if (x < c.w && y < c.h) pixels[size_t(c.y + y) * kAtlasSize + c.x + x] = argb;
    }
    void Fill(const Cell& c, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t argb) {
        for (uint32_t y = y0; y < y1 && y < c.h; ++y)
            for (uint32_t x = x0; x < x1 && x < c.w; ++x)
                Put(c, x, y, argb);
    }
    void Border(const Cell& c, uint32_t t, uint32_t argb) {
        Fill(c, 0, 0, c.w, t, argb);
        Fill(c, 0, c.h - t, c.w, c.h, argb);
        Fill(c, 0, 0, t, c.h, argb);
        Fill(c, c.w - t, 0, c.w, c.h, argb);
    }
    // Text in the rectangle of the cell, through the sprite sheets' painter (outlined where
    // `outline` is not 0).
    void Text(const Cell& c, const TexelRect& r, const std::string& text, uint32_t ink, uint32_t outline) {
        const std::vector<uint32_t> sheet = PaintSheet(c.w, c.h, "", {{r, SHEET_TEXT, text}});
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) {
                const uint32_t p = sheet[size_t(y) * c.w + x];
                if (!(p >> 24)) continue;
                Put(c, x, y,
                    p == kTextInk ? ink
                    : outline     ? outline
                                  : pixels[size_t(c.y + y) * kAtlasSize + c.x + x]);
            }
    }
    void Draw(const std::string& key, const Item& item, const Cell& c) {
        const TexelRect all = {0, 0, int32_t(c.w), int32_t(c.h)};
        const uint32_t t = std::max(1u, c.h / 64);
        switch (item.style) {
        case STYLE_BACKDROP:
            // A deep blue with thin lighter bands across it.
            for (uint32_t y = 0; y < c.h; ++y)
                for (uint32_t x = 0; x < c.w; ++x)
                    Put(c, x, y, (x + 2 * y) % 24 < 2 ? 0xFF1C3E5C : LobbyBackdropColour());
            break;
        case STYLE_BAND:
            for (uint32_t x = 0; x < c.w; ++x)
                for (uint32_t y = 0; y < c.h; ++y)
                    Put(c, x, y, (x / 8 + y / 8) % 2 ? 0xFF203A58 : 0xFF2A4A6C);
            Fill(c, 0, 0, c.w, 1, kBorderLight);
            break;
        case STYLE_PANEL:
        case STYLE_HEADERS: {
            // A window with headers is titled before a colon, its headers after it.
            const size_t colon = item.style == STYLE_HEADERS ? item.text.find(':') : std::string::npos;
            const std::string headers = colon == std::string::npos ? "" : item.text.substr(colon + 1);
            Fill(c, 0, 0, c.w, c.h, LobbyPanelColour(ShadeName(item)));
            Border(c, t + 1, kBorderLight);
            if (item.style == STYLE_HEADERS) {
                // Column headers, half clear above the tab marks, each with its name; the
                // columns' dividers below them.
                size_t from = 0;
                std::vector<std::string> names;
                while (from <= headers.size()) {
                    const size_t bar = headers.find('|', from);
                    names.push_back(
                        headers.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
                    if (bar == std::string::npos) break;
                    from = bar + 1;
                }
                const uint32_t header = c.h * 40 / 640;
                Fill(c, 0, 0, c.w, header, 0x80101828);
                const std::vector<uint32_t> cuts = names.size() == 3 ? std::vector<uint32_t>{0, 272, 788, 992}
                                                                     : std::vector<uint32_t>{0, 788, 992};
                for (size_t k = 0; k + 1 < cuts.size(); ++k) {
                    const uint32_t x0 = cuts[k] * c.w / 992, x1 = cuts[k + 1] * c.w / 992;
                    Text(c, {int32_t(x0), 0, int32_t(x1), int32_t(header)}, names[k], 0xFFC8D0E0, 0);
                    if (k > 0) Fill(c, x0, header, x0 + t, c.h, kBorderLight);
                }
                Fill(c, 0, header, c.w, header + t, kBorderLight);
            }
            break;
        }
        case STYLE_FRAME:
        case STYLE_OUTLINE:
            Border(c, std::max(2u, t), item.style == STYLE_FRAME ? kGold : kBorderLight);
            break;
        case STYLE_BUTTON:
        case STYLE_LIT: {
            const bool lit = item.style == STYLE_LIT;
            Fill(c, 0, 0, c.w, c.h, lit ? kGold : kNavy);
            Border(c, 2, lit ? 0xFFFFFFFF : kGold);
            const uint32_t mark = c.h / 3;
            // A pointer before the text.
            for (uint32_t y = 0; y < mark; ++y)
                Fill(c, 8, c.h / 2 - mark / 2 + y, 8 + std::min(y, mark - y) + 1, c.h / 2 - mark / 2 + y + 1,
                     lit ? 0xFF181818 : kGold);
            Text(c, {int32_t(mark + 10), 0, int32_t(c.w - 6), int32_t(c.h)}, item.text,
                 lit ? 0xFF181818 : kGold, 0);
            break;
        }
        case STYLE_TEXT:
        case STYLE_DIGIT:
            Text(c, all, item.text, kInk, kOutline);
            break;
        case STYLE_TITLE:
            Text(c, all, item.text, kGold, 0);
            break;
        case STYLE_MESSAGE:
            // The text in the middle three quarters: every strip shows its shade at its ends.
            Fill(c, 0, 0, c.w, c.h, LobbyPanelColour(ShadeName(item)));
            Text(c, {int32_t(c.w / 8), 0, int32_t(c.w - c.w / 8), int32_t(c.h)}, item.text, kInk, kOutline);
            break;
        case STYLE_HELP:
            Fill(c, 0, 0, c.w, c.h, 0xFF101828);
            Text(c, all, item.text, 0xFFE0E8F0, 0);
            break;
        case STYLE_DOT:
            for (uint32_t y = 0; y < c.h; ++y)
                for (uint32_t x = 0; x < c.w; ++x) {
                    const float dx = float(x) + 0.5f - float(c.w) / 2, dy = float(y) + 0.5f - float(c.h) / 2;
                    if (dx * dx + dy * dy <= float(c.w * c.w) / 9) Put(c, x, y, 0xFFFFFFFF);
                }
            break;
        case STYLE_LOCK:
            // A padlock: a gold block with its keyhole.
            Fill(c, 0, 0, c.w, c.h, LobbyMarkColour());
            Fill(c, c.w / 2 - 1, c.h / 3, c.w / 2 + 1, c.h * 2 / 3, 0xFF181818);
            break;
        case STYLE_STATUS:
            for (uint32_t y = 0; y < c.h; ++y)
                for (uint32_t x = 0; x < c.w; ++x) {
                    const float dx = float(x) + 0.5f - float(c.w) / 2, dy = float(y) + 0.5f - float(c.h) / 2;
                    if (dx * dx + dy * dy <= float(c.w * c.w) / 5) Put(c, x, y, 0xFF40E070);
                }
            break;
        case STYLE_BAR:
            Fill(c, 2, 0, c.w - 2, c.h, 0xFFC8D8F0);
            Fill(c, 4, 2, c.w - 4, c.h - 2, 0xFF8098C0);
            break;
        }
        cells_[key] = c;
    }

    std::map<std::string, Want_> wants_;
    std::map<std::string, Cell> cells_;
};

// One screen's scene: each object shows its cell (the value of its Rect track, as the
// Photoshop builder leaves it) scaled to its size at its place, visible.
bool BuildScene(const Screen& screen, const Atlas& atlas, CSceneResource* scene, std::string* reason) {
    scene->SetName(screen.sceneName);
    for (const Item& item : screen.items) {
        const Cell cell = atlas.CellOf(item);
        auto* o = new CSceneObject(item.name.c_str(), nullptr);
        o->block.visible = 1;
        o->block.hideOwnQuad = item.group ? 1 : 0;
        o->block.anchor = 1 | 16; // left, top
        o->block.base.position = CkldVector3::Make(float(item.x), float(item.y), 0.0f);
        if (!item.group)
            o->block.base.scale =
                CkldVector2::Make(float(item.w) / float(cell.w), float(item.h) / float(cell.h));
        o->rect.currentValue =
            CRect::Make(float(cell.x), float(cell.y), float(cell.x + cell.w), float(cell.y + cell.h));
        CSceneObject* parent = item.parent.empty() ? nullptr : scene->FindObject(item.parent.c_str());
        if (!(parent ? parent->AppendChild(o) : scene->AppendObject(o))) {
            DestroyObject(o);
            *reason = "cannot add " + item.name;
            return false;
        }
    }
    return true;
}
// The largest difference of two colours in one channel.
uint32_t MaxChannelGap(uint32_t a, uint32_t b) {
    uint32_t gap = 0;
    for (int shift : {16, 8, 0})
        gap = std::max(gap, uint32_t(std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF))));
    return gap;
}
} // namespace

uint32_t LobbyBackdropColour() {
    return From565(To565(0xFF102038));
}

uint32_t LobbyButtonColour(bool lit) {
    return From565(To565(lit ? kGold : kNavy));
}

uint32_t LobbyMarkColour() {
    return From565(To565(kGold));
}

uint32_t LobbyPanelColour(const std::string& title) {
    // Every window's title and every message's text in the screens takes the next shade of a
    // palette of muted colours at least 32 apart in some channel, none near the backdrop,
    // the buttons or a grey: each window and message is told apart by its fill alone.
    static const std::map<std::string, uint32_t> shades = [] {
        std::vector<uint32_t> palette;
        static const uint32_t levels[4] = {0x18, 0x38, 0x58, 0x78};
        for (uint32_t k = 0; k < 64; ++k) {
            const uint32_t i = (k * 37 + 11) % 64;
            const uint32_t r = levels[i / 16], g = levels[i / 4 % 4], b = levels[i % 4];
            const uint32_t colour = From565(To565(0xFF000000u | (r << 16) | (g << 8) | b));
            const bool grey = r == g && g == b;
            const bool nearBackdrop = MaxChannelGap(colour, LobbyBackdropColour()) < 32 ||
                                      MaxChannelGap(colour, From565(To565(kNavy))) < 32;
            if (!grey && !nearBackdrop) palette.push_back(colour);
        }
        std::map<std::string, uint32_t> byName;
        for (const Screen& screen : Screens())
            for (const Item& item : screen.items) {
                if (item.style != STYLE_PANEL && item.style != STYLE_HEADERS && item.style != STYLE_MESSAGE)
                    continue;
                const std::string name = ShadeName(item);
                if (!byName.count(name)) byName[name] = palette[byName.size() % palette.size()];
            }
        return byName;
    }();
    const auto it = shades.find(title);
    return it != shades.end() ? it->second
                              : From565(To565(Mix(0xFF141C30, LabelBackground(title), 0.22f) | 0xFF000000u));
}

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
            atlas.Want(item);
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
