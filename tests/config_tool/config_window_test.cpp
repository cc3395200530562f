/*
 * Runs the whole settings window against a sample configuration: controls are found by object
 * name, operated with simulated input and compared with the settings. Option, connection and
 * message edits reach the settings when ReadPages is called, whereas key changes and the defaults
 * buttons act on them at once. A scripted joystick, a message hook and a counting write function
 * replace the outside world, and the fixture resets them for each test.
 */
#include "config_tool/config_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config_tool/address_dialog.h"
#include "config_tool/tool_defaults.h"
#include "config_tool/tool_message.h"

// GoogleTest finds PrintTo through the argument's namespace, so it has to sit in Qt's own, which
// these macros open when Qt is built with one. Failed comparisons then show readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {
std::vector<std::string> messages;
void RecordMessage(const char* text) {
    messages.push_back(text);
}

// A joystick the test presses; pollsBeforePress rounds pass before the button is down.
struct TestPad {
    int count = 1;
    // No button is down while this is -1, which is how a test plays a user who presses nothing.
    int button = -1;
    int pollsBeforePress = 0;
    int polls = 0;
} pad;
int PadCount() {
    return pad.count;
}
void PadPoll() {
    ++pad.polls;
}
bool PadDown(int joystick, int button) {
    // The comparison is strict: with pollsBeforePress at 20 the button is first seen on poll 21,
    // and with 0 on the first poll.
    return joystick == 0 && button == pad.button && pad.polls > pad.pollsBeforePress;
}
// Returns at once, so a capture that runs into its time-out does not slow the tests.
void PadSleep(uint32_t) {}
const JoystickSource TEST_PAD = {PadCount, PadPoll, PadDown, PadSleep};

int writes = 0;
int CountWrite(const tag_KLDGAMECONFIG*) {
    return ++writes;
}

// Settings with a value in every field the pages edit.
void FillSample(tag_KLDGAMECONFIG* p) {
    *p = tag_KLDGAMECONFIG{};
    tag_KLDCONFIG* c = &p->Config;
    c->Resolution = 2;
    c->FullScreen = 1;
    c->FrameRate60 = 0;
    c->StageBarrier = 1;
    c->ReduceLoad = 1;
    c->ScreenShake = 0;
    // An arbitrary value that must come through reading back and the defaults button unchanged.
    c->SpareWord = 0x12345678;
    // Volumes are negative offsets from full level, and the sliders show 10000 plus the value.
    c->BgmVolume = -1234;
    c->SeVolume = -10000;
    c->VoiceVolume = -1;
    c->UseKeyboard[0] = 0;
    c->UseKeyboard[1] = 1;
    // The first player's map is reversed and the second's is in order, so a page showing or
    // changing the wrong player gives a different number.
    for (int i = 0; i < 10; ++i) {
        c->KeyMap[0][i] = uint8_t(9 - i);
        c->KeyMap[1][i] = uint8_t(i);
    }
    c->StoryDifficulty = 2;
    c->PlayMovie = 0;
    c->RunInactive = 1;
    c->LoadingPictures = 1;
    c->CameraFlags = 2 | 4;
    c->TeleportMethod = 1;

    // Five two-byte characters and "ab" make twelve bytes; the terminator comes from the zeroed
    // struct. The literal is split because "ab" directly after \x60 would be read as more hex
    // digits.
    memcpy(p->PlayerName,
           "\xA5\xD7\xA5\xEC\xA5\xA4\xA5\xE4\xA9\x60"
           "ab",
           12);
    p->NetworkPort = 14501;
    p->UseUpnp = 0;
    for (int i = 0; i < 3; ++i) {
        const uint8_t address[4] = {192, 168, uint8_t(i), uint8_t(100 + i)};
        memcpy(p->ConnectList[i], address, 4);
    }
    p->UnlockBits = 0xDEADBEEF;
    p->UseAllowList = 1;
    // An octet of 256 is the wildcard, shown as "*" in the lists.
    p->AllowIpList = {{{10, 0, 256, 256}}, {{172, 16, 0, 1}}};
    p->DenyIpList = {{{1, 2, 3, 4}}};
    for (int i = 0; i < CHAT_MACRO_COUNT; ++i) {
        snprintf(p->ChatMacros[i].text, sizeof(p->ChatMacros[i].text), "macro %d", i + 1);
        p->ChatMacros[i].destination = uint8_t(i & 1);
    }
    // Eight bytes of text and the NUL, nine in all; without the NUL the tail of "macro 8" could
    // show behind it.
    memcpy(p->ChatMacros[7].text, "\xA4\xE8\xA4\xED\xA4\xB7\xA4\xAF", 9);
}

class ConfigWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        messages.clear();
        pad = {};
        FillSample(&file);
        SetToolMessageHook(RecordMessage);
        writes = 0;
        // The window works on the fixture's own settings through this pointer, so tests can look
        // at them directly.
        window = new ConfigWindow(&file, {TEST_PAD, CountWrite});
        window->show();
    }
    void TearDown() override {
        delete window;
        SetToolMessageHook(nullptr);
    }
    template <class T> T* Find(const char* name) {
        // The lookup failure is not fatal here, so a null pointer can be returned; Click and Text
        // check for it.
        T* widget = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Clicks a control as the player would: on its page, brought to the front first.
    void Click(const char* name) {
        auto* button = Find<QAbstractButton>(name);
        if (!button) return;
        // A control on a page at the back is hidden and would not react to the click, so its tab
        // is brought forward first.
        for (int i = 0; i < window->tabs->count(); ++i) {
            if (window->tabs->widget(i)->isAncestorOf(button)) window->tabs->setCurrentIndex(i);
        }
        // Near the left edge, where a check box or radio button has its indicator.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    QString Text(const char* name) {
        auto* label = Find<QLabel>(name);
        return label ? label->text() : QString();
    }

    tag_KLDGAMECONFIG file;
    // Both references are views into file, which has to be declared before them. A change made by
    // the window is visible through either one.
    tag_KLDCONFIG& config = file.Config;
    tag_KLDGAMECONFIG& profile = file;
    ConfigWindow* window = nullptr;
};
} // namespace

TEST_F(ConfigWindowTest, FixedWindowWithFourTabs) {
    EXPECT_EQ(window->size(), QSize(CONFIG_WINDOW_WIDTH, CONFIG_WINDOW_HEIGHT));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->windowTitle(), "QZVConfig");
    ASSERT_EQ(window->tabs->count(), PAGE_COUNT);
    const char* const texts[PAGE_COUNT] = {"オプション", "接続設定", "キーコンフィグ", "メッセージ"};
    for (int i = 0; i < PAGE_COUNT; ++i)
        EXPECT_EQ(window->tabs->tabText(i), QString::fromUtf8(texts[i])) << i;
}

TEST_F(ConfigWindowTest, EveryPageFilledAndReadBackUnchanged) {
    EXPECT_TRUE(Find<QRadioButton>("opt_1007")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("opt_1011")->isChecked());
    // 10000 - 1234 puts the slider at 8766.
    EXPECT_EQ(Find<QSlider>("opt_1019")->value(), 10000 - 1234);
    EXPECT_TRUE(Find<QRadioButton>("opt_1063")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("opt_1060")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("con_1018")->text(), QString::fromUtf8("プレイヤーab"));
    EXPECT_EQ(Find<QLineEdit>("con_1085")->text(), "14501");
    EXPECT_FALSE(Find<QCheckBox>("con_1086")->isChecked());
    EXPECT_EQ(Find<QListWidget>("con_1002")->count(), 3);
    // The stored octets 256 and 256 appear as two asterisks.
    EXPECT_EQ(Find<QListWidget>("con_1017")->item(0)->text(), "10.0.*.*");
    EXPECT_EQ(Text("key_1041"), "KEY 1"); // the menu row shows slot 9, which holds button 0
    EXPECT_EQ(Find<QLineEdit>("msg_1084")->text(), QString::fromUtf8("よろしく"));
    EXPECT_TRUE(Find<QRadioButton>("msg_1064")->isChecked());

    // Read back, the settings write exactly the same file.
    std::vector<uint8_t> before = WriteGameConfig(file);
    // Nothing was edited, so any byte that differs afterwards was lost or altered between filling
    // the pages and reading them back.
    window->ReadPages();
    EXPECT_EQ(WriteGameConfig(file), before);
}

TEST_F(ConfigWindowTest, EditsThroughTheControlsReachTheSettings) {
    Click("opt_1005");
    Click("opt_1009");
    Click("opt_1029");
    Click("opt_1059");
    Click("opt_1062");
    Click("opt_1061");
    Click("opt_1064");
    // The lowest slider position corresponds to a volume of -10000.
    Find<QSlider>("opt_1021")->setValue(0);
    auto* port = Find<QLineEdit>("con_1085");
    port->clear();
    QTest::keyClicks(port, "70000"); // the fifth digit would pass 65535 and is not taken
    auto* name = Find<QLineEdit>("con_1018");
    name->clear();
    // Nineteen letters are typed, but the name field takes sixteen.
    QTest::keyClicks(name, "abcdefghijklmnopqrs");
    Click("con_1086");
    Click("msg_1060");
    auto* macro = Find<QLineEdit>("msg_1062");
    macro->clear();
    QTest::keyClicks(macro, QString(45, 'm'));

    // Up to here the edits live in the controls; this call copies them into the settings checked
    // below.
    window->ReadPages();
    EXPECT_EQ(config.Resolution, 0u);
    EXPECT_EQ(config.FullScreen, 0u);
    EXPECT_EQ(config.StoryDifficulty, 3u);
    EXPECT_EQ(config.LoadingPictures, 3u);
    // The sample held 2 | 4, so the old bits have to be cleared, not merely joined by the new
    // ones.
    EXPECT_EQ(config.CameraFlags, 1u | 8u);
    EXPECT_EQ(config.TeleportMethod, 0u);
    EXPECT_EQ(config.VoiceVolume, -10000);
    EXPECT_EQ(profile.NetworkPort, 7000);
    EXPECT_STREQ(profile.PlayerName, "abcdefghijklmnop"); // 16 bytes and the NUL
    EXPECT_EQ(profile.UseUpnp, 1u);
    EXPECT_EQ(profile.ChatMacros[0].destination, 0);
    // 45 characters were typed and the macro keeps 40.
    EXPECT_EQ(std::string(profile.ChatMacros[0].text), std::string(40, 'm'));
}

TEST_F(ConfigWindowTest, ListDeleteRemovesTheSelectedLine) {
    auto* list = Find<QListWidget>("con_1002");
    Click("con_1004"); // nothing selected: nothing goes
    EXPECT_EQ(list->count(), 3);
    list->setCurrentRow(1);
    Click("con_1004");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "192.168.2.102");
    window->ReadPages();
    const uint8_t third[4] = {192, 168, 2, 102};
    EXPECT_EQ(0, memcmp(profile.ConnectList[1], third, 4));
    // The freed slot has to be zeroed, or the old third address would still be stored behind the
    // shortened list.
    EXPECT_EQ(profile.ConnectList[2][0], 0);
}

TEST_F(ConfigWindowTest, ConnectListTakesAtMost24) {
    auto* list = Find<QListWidget>("con_1002");
    // Fills the list to 23 lines, leaving room for exactly one more.
    while (list->count() < CONNECT_LIST_SIZE - 1)
        list->addItem("1.1.1.1");
    // One more through the dialog, driven while it runs modally.
    bool dialogSeen = false;
    // Has to be queued before the click: the click does not return until the modal dialog closes,
    // so only a timer run by the dialog's own event loop can fill it in.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<AddressDialog*>(QApplication::activeModalWidget());
        dialogSeen = dialog != nullptr;
        if (!dialog) return;
        const char* const parts[4] = {"8", "8", "4", "4"};
        for (int i = 0; i < 4; ++i)
            QTest::keyClicks(dialog->boxes[i], parts[i]);
        QTest::mouseClick(dialog->addButton, Qt::LeftButton);
    });
    Click("con_1003");
    EXPECT_TRUE(dialogSeen);
    ASSERT_EQ(list->count(), CONNECT_LIST_SIZE);
    EXPECT_EQ(list->item(CONNECT_LIST_SIZE - 1)->text(), "8.8.4.4");
    EXPECT_TRUE(messages.empty());

    // No timer is queued this time. If a dialog did open, the click would wait for it without end.
    Click("con_1003"); // the 25th is refused before any dialog opens
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "既に最大件数登録されています");
    EXPECT_EQ(list->count(), CONNECT_LIST_SIZE);

    // The denied list has no such limit.
    auto* denied = Find<QListWidget>("con_1014");
    // Thirty lines are already past the connect list's limit of 24, so the next one proves that
    // this list is not held to it.
    while (denied->count() < 30)
        denied->addItem("2.2.2.2");
    QTimer::singleShot(0, [] {
        if (auto* dialog = dynamic_cast<AddressDialog*>(QApplication::activeModalWidget())) {
            // Only filters accept an asterisk, so the dialog opened from this page must be the one
            // that allows it.
            for (int i = 0; i < 4; ++i)
                QTest::keyClicks(dialog->boxes[i], "*");
            QTest::mouseClick(dialog->addButton, Qt::LeftButton);
        }
    });
    Click("con_1043");
    EXPECT_EQ(denied->count(), 31);
    EXPECT_EQ(denied->item(30)->text(), "*.*.*.*");
    window->ReadPages();
    EXPECT_EQ(profile.DenyIpList.size(), 31u);
    EXPECT_EQ(profile.DenyIpList[30].octet[3], 256);
}

TEST_F(ConfigWindowTest, KeyCaptureAssignsAndSwaps) {
    // 1P's map is 9, 8, ..., 0: the menu row (slot 9) holds 0, the attack row (slot 3) holds 6.
    pad.button = 6;
    pad.pollsBeforePress = 20;
    Click("key_1050");
    // The menu slot takes button 6, and the attack slot, which held it, receives the menu's old
    // button 0. The swap keeps a button from serving two actions.
    EXPECT_EQ(config.KeyMap[0][9], 6);
    EXPECT_EQ(config.KeyMap[0][3], 0);
    // Labels count from 1, so button 6 reads "KEY 7" and button 0 "KEY 1".
    EXPECT_EQ(Text("key_1041"), "KEY 7");
    EXPECT_EQ(Text("key_1033"), "KEY 1");
    // Twenty rounds without a press and the one that sees it; polling stops there.
    EXPECT_EQ(pad.polls, 21);

    // Every row swaps the same way: each row in turn takes the button of the row after it.
    for (int r = 0; r < KEY_ROW_COUNT; ++r) {
        // The last row wraps round to the first. Slots are read from the current map each time,
        // because earlier swaps have already moved the buttons.
        int next = KEY_ROWS[(r + 1) % KEY_ROW_COUNT].slot;
        uint8_t mine = config.KeyMap[0][KEY_ROWS[r].slot];
        uint8_t theirs = config.KeyMap[0][next];
        // Resets the poll count and the delay, so the press is seen on the first poll of this
        // capture.
        pad = {};
        pad.button = theirs;
        Click(window->keys->changeButtons[r]->objectName().toLatin1().constData());
        EXPECT_EQ(config.KeyMap[0][KEY_ROWS[r].slot], theirs) << r;
        EXPECT_EQ(config.KeyMap[0][next], mine) << r;
    }
    // 2P is untouched.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(config.KeyMap[1][i], i);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ConfigWindowTest, KeyCaptureTimeOutAndNoJoystick) {
    uint8_t before[10];
    memcpy(before, config.KeyMap[0], 10);
    pad.button = -1; // nothing pressed: every round passes
    Click("key_1042");
    // The capture gives up after this fixed number of rounds, and the map and label stay as they
    // were.
    EXPECT_EQ(pad.polls, KEY_CAPTURE_ROUNDS);
    EXPECT_EQ(0, memcmp(before, config.KeyMap[0], 10));
    EXPECT_EQ(Text("key_1033"), "KEY 7");

    pad = {};
    pad.count = 0;
    // A button is set on purpose: with no joystick counted, it must not be noticed. The message
    // appears and polling never starts.
    pad.button = 2;
    Click("key_1042");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ジョイパッドが接続されていません");
    EXPECT_EQ(pad.polls, 0);
    EXPECT_EQ(0, memcmp(before, config.KeyMap[0], 10));
}

TEST_F(ConfigWindowTest, PlayerAndControlMethod) {
    EXPECT_TRUE(Find<QRadioButton>("key_1051")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("key_1054")->isChecked());
    Click("key_1052");
    EXPECT_TRUE(Find<QRadioButton>("key_1053")->isChecked()); // 2P uses the keyboard
    // The second player's slot 9 holds button 9, so the label changes with the selected player.
    EXPECT_EQ(Text("key_1041"), "KEY 10");
    Click("key_1054");
    // The control method belongs to the player selected at the time; the first player's value was
    // 0 already and stays so.
    EXPECT_EQ(config.UseKeyboard[1], 0u);
    EXPECT_EQ(config.UseKeyboard[0], 0u);
    Click("key_1051");
    Click("key_1053");
    EXPECT_EQ(config.UseKeyboard[0], 1u);
    // Back on the first player, the label again comes from that player's own slot 9, which holds
    // button 0.
    EXPECT_EQ(Text("key_1041"), "KEY 1");
}

TEST_F(ConfigWindowTest, DefaultsButtons) {
    tag_KLDCONFIG before = config;
    Click("opt_1078");
    // Starts from the settings before the click instead of an empty record, so fields the option
    // defaults do not touch must keep their values for the comparison to hold.
    tag_KLDCONFIG expected = before;
    SetOptionDefaults(&expected);
    EXPECT_EQ(0, memcmp(&config, &expected, sizeof(config)));
    // What the tool's option defaults are, spelled out.
    EXPECT_EQ(config.StageBarrier, 1u);
    EXPECT_EQ(config.LoadingPictures, 3u);
    EXPECT_EQ(config.CameraFlags, 5u);
    EXPECT_EQ(config.BgmVolume, -1600);
    EXPECT_EQ(config.SpareWord, 0x12345678u);
    // The option defaults leave both players' key maps alone; those have a button of their own.
    EXPECT_EQ(0, memcmp(config.KeyMap, before.KeyMap, sizeof(config.KeyMap)));
    EXPECT_TRUE(Find<QRadioButton>("opt_1005")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("opt_1012")->isChecked());
    // The controls have to follow the new settings: 10000 - 1600 = 8400.
    EXPECT_EQ(Find<QSlider>("opt_1020")->value(), 8400);

    Click("key_1078"); // 1P's map only
    for (int i = 0; i < 10; ++i) {
        // In the default map each slot holds the button of its own number. The second player's map
        // is in that order already, so the first player's reversed one is what shows the change.
        EXPECT_EQ(config.KeyMap[0][i], i);
        EXPECT_EQ(config.KeyMap[1][i], before.KeyMap[1][i]);
    }
    EXPECT_EQ(config.UseKeyboard[0], before.UseKeyboard[0]);
    // The attack row shows slot 3, which now holds button 3.
    EXPECT_EQ(Text("key_1033"), "KEY 4");
}
