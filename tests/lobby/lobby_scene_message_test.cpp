/*
 * Drives the lobby message box frame by frame with made-up input and checks its state, the
 * brightness of its layers, its answers and the bytes it sends. A message is shown in the client's
 * context, Frame feeds input and updates the box, and the outcome is read back from that message's
 * record in the same context. Confirmed choices reach a screen through OnNotify, while a password
 * goes out on a socket pair whose far end the test reads. The last tests cover the line test bars
 * and which screen gets each frame.
 */
#include "lobby/lobby_scene_message.h"

#include "lobby_screen_fixture.h"
#include "lobby_test_frames.h"
#include "lobby_test_socket.h"
#include "ui/ime_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
// A screen that records the answers the message box gives it.
class AnswerScene : public CLobbySceneBase {
  public:
    // Pairs of message number and chosen value, in the order they arrived.
    std::vector<std::pair<uint32_t, int32_t>> answers;
    LIBRARY_CLASS_SLOTS(AnswerScene, "AnswerScene", 92)
    uint32_t OnNotify(uint32_t code, void* value) override {
        // The value is read as an int32_t without a null check, so whoever notifies this screen
        // must pass a pointer to one.
        answers.push_back({code, *static_cast<int32_t*>(value)});
        return 1;
    }
};

// The message box with one object for every layer the table names.
class MessageBoxTest : public LobbyScreenFixture {
  protected:
    CLobbySceneMessage box{&client, &client.context};
    AnswerScene screen;
    // A reference into the client's context, so the tests see what the box changes without asking
    // the box.
    CLobbyMessageBox& state = client.context.messageBox;

    void SetUp() override {
        LobbyScreenFixture::SetUp();
        std::vector<std::string> names;
        // Null names are skipped and a name used by several messages gets a single object, so
        // those messages share the layer.
        for (const CLobbyMessageLayout& m : kLobbyMessageLayouts)
            for (const char* name : m.names)
                if (name && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        for (const std::string& name : names)
            ASSERT_TRUE(box.AppendObject(new CSceneObject(name.c_str(), nullptr)));
        // Binding comes after the last object is added, so that each name in the table has
        // something to be found.
        box.BindLayers();
    }
    // One frame of the box with these buttons newly pressed.
    void Frame(ButtonMask pressed, std::initializer_list<uint8_t> keys = {}) {
        // The input has to be set before the update that reads it. The timing tests count one such
        // frame as 0.1 s.
        Input(pressed, keys);
        box.Update(0);
    }
    // Reads one colour component only. The layer must be bound, as a null pointer is not checked
    // for here.
    float Brightness(uint32_t n, uint32_t layer) { return box.layers[n][layer]->block.base.colour.x; }
};

TEST_F(MessageBoxTest, LayersAreBoundByTheTableAndMissingOnesStayNull) {
    EXPECT_STREQ(box.layers[20][LOBBY_LAYER_YES]->GetName(), "yes");
    EXPECT_STREQ(box.layers[24][LOBBY_LAYER_NO]->GetName(), "no4");
    EXPECT_STREQ(box.layers[5][LOBBY_LAYER_DOT + 2]->GetName(), "ten3");
    // SetUp made an object for every name in the table, so a null layer here means the table gives
    // no name for it.
    EXPECT_EQ(box.layers[18][LOBBY_LAYER_MESSAGE], nullptr);
    EXPECT_EQ(box.layers[25][LOBBY_LAYER_CHOICE + 2], nullptr);
    // A copy binds its own objects, not the source's.
    CLobbySceneMessage copy(box);
    // Checked first because a null pointer would also differ from the source's layer and let the
    // next line pass for the wrong reason.
    ASSERT_NE(copy.layers[20][LOBBY_LAYER_YES], nullptr);
    EXPECT_NE(copy.layers[20][LOBBY_LAYER_YES], box.layers[20][LOBBY_LAYER_YES]);
}

// The lit dot is the number of half seconds passed, modulo 3: 5 frames give 1, 10 give 2, and 15
// give 3, which wraps to 0. The other two stay at 128/255.
TEST_F(MessageBoxTest, WaitDotsLightInTurnEachHalfASecond) {
    Show(0, &screen);
    const struct {
        int frames; // of 0.1 s, in total
        int lit;
    } rows[] = {{1, 0}, {5, 1}, {10, 2}, {15, 0}};
    // Counts frames over the whole table, not per row, so the rows must be in rising order.
    int done = 0;
    for (const auto& row : rows) {
        for (; done < row.frames; done++)
            Frame(kConfirm); // a wait takes no input
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(Brightness(0, LOBBY_LAYER_DOT + k), k == row.lit ? 1.0f : 128.0f / 255.0f)
                << "after " << row.frames << " frames, dot " << k;
    }
    // Confirm was pressed in all 15 frames, yet the wait is still shown and not done.
    EXPECT_EQ(state.number, 0u);
    EXPECT_EQ(state.records[0].done, 0u);
}

TEST_F(MessageBoxTest, AlertsWaitAFifthOfASecondThenAnyButtonDismissesOrLeaves) {
    // Dismissing sets the record's done and closes the box. Leaving sets client.leave instead,
    // with done still 0 and the box still open.
    const struct {
        uint32_t n;
        ButtonMask press;
        bool leaves;
    } rows[] = {{10, kConfirm, false},   {14, BUTTON_UP, false}, {17, kCancel, false},
                {8, BUTTON_LEFT, true},  {9, kConfirm, true},    {11, kConfirm, true},
                {12, BUTTON_DOWN, true}, {13, kConfirm, false}};
    for (const auto& row : rows) {
        // The client is shared by the rows, so a leave request from one row must not be counted in
        // the next.
        client.leave = 0;
        Show(row.n, &screen);
        Frame(row.press); // 0.1 s: too early
        EXPECT_EQ(state.records[row.n].done, 0u) << row.n;
        EXPECT_EQ(client.leave, 0u) << row.n;
        // A frame without buttons separates the two presses and brings the time to 0.2 s; the
        // second press then falls at 0.3 s, past the delay.
        Frame(0);
        Frame(row.press); // 0.3 s
        EXPECT_EQ(state.records[row.n].done, row.leaves ? 0u : 1u) << row.n;
        EXPECT_EQ(client.leave, row.leaves ? 1u : 0u) << row.n;
        EXPECT_EQ(state.number, row.n) << "the alert stays the shown message";
        EXPECT_EQ(box.IsOpen(), row.leaves ? 1u : 0u) << row.n;
    }
    // Neither way out of an alert notifies the screen.
    EXPECT_TRUE(screen.answers.empty());
}

TEST_F(MessageBoxTest, YesNoStartsOnNoAndAnswersOnlyOnConfirm) {
    // The answer is 0 for no and 1 for yes. Cancel closes the message without notifying the
    // screen, so its answer column is not compared.
    const struct {
        const char* name;
        std::vector<ButtonMask> presses;
        bool answered;
        int32_t answer;
    } rows[] = {
        {"confirm at once", {kConfirm}, true, 0},
        {"right then confirm", {BUTTON_RIGHT, kConfirm}, true, 1},
        {"left twice then confirm", {BUTTON_LEFT, BUTTON_LEFT, kConfirm}, true, 0},
        {"right then cancel", {BUTTON_RIGHT, kCancel}, false, 0},
        {"confirm wins over cancel", {kConfirm | kCancel}, true, 0},
    };
    for (const auto& row : rows) {
        screen.answers.clear();
        // Showing the message again puts the selection back on no: the last row confirms 0
        // although the row before it had moved to yes.
        Show(21, &screen);
        for (ButtonMask press : row.presses)
            Frame(press);
        EXPECT_EQ(state.records[21].done, 1u) << row.name;
        // ASSERT, because the lines below index the first answer.
        ASSERT_EQ(screen.answers.size(), row.answered ? 1u : 0u) << row.name;
        if (row.answered) {
            EXPECT_EQ(screen.answers[0].first, 21u) << row.name;
            EXPECT_EQ(screen.answers[0].second, row.answer) << row.name;
        }
    }
    // The selected side is drawn at full brightness and the other at 128/255, so the two must swap
    // when the selection moves.
    Show(20, &screen);
    Frame(0);
    EXPECT_EQ(Brightness(20, LOBBY_LAYER_YES), 128.0f / 255.0f);
    EXPECT_EQ(Brightness(20, LOBBY_LAYER_NO), 1.0f);
    Frame(BUTTON_RIGHT);
    EXPECT_EQ(Brightness(20, LOBBY_LAYER_YES), 1.0f);
    EXPECT_EQ(Brightness(20, LOBBY_LAYER_NO), 128.0f / 255.0f);
}

TEST_F(MessageBoxTest, ChoicesWrapOverTheLayersTheMenuHas) {
    // Message 25 has no third choice layer: down goes 0, 1, then past the missing 2 back to 0, and
    // up from 0 lands on 1. Message 26 has a third, so up from 0 gives 2.
    const struct {
        uint32_t n;
        std::vector<ButtonMask> moves;
        int32_t choice;
    } rows[] = {
        {25, {BUTTON_DOWN}, 1},
        {25, {BUTTON_DOWN, BUTTON_DOWN}, 0}, // the missing third is skipped
        {25, {BUTTON_UP}, 1},
        {26, {BUTTON_UP}, 2},
        {26, {BUTTON_DOWN, BUTTON_DOWN, BUTTON_DOWN}, 0},
        {27, {BUTTON_UP, BUTTON_UP}, 0},
        {26, {BUTTON_LEFT, BUTTON_RIGHT}, 0}, // sideways does nothing
    };
    for (const auto& row : rows) {
        screen.answers.clear();
        Show(row.n, &screen);
        for (ButtonMask move : row.moves)
            Frame(move);
        EXPECT_EQ(state.records[row.n].choice, row.choice) << row.n << " after " << row.moves.size();
        // Choices without a layer are passed over, since Brightness would read through a null
        // pointer.
        for (int k = 0; k < 3; k++)
            if (box.layers[row.n][LOBBY_LAYER_CHOICE + k]) {
                EXPECT_EQ(Brightness(row.n, LOBBY_LAYER_CHOICE + k),
                          k == row.choice ? 1.0f : 128.0f / 255.0f);
            }
        // Confirm hands over the message number with the choice, for example 26 and 2 after one
        // press of up.
        Frame(kConfirm);
        ASSERT_EQ(screen.answers.size(), 1u);
        EXPECT_EQ(screen.answers[0], std::make_pair(row.n, row.choice));
    }
    // Cancel finishes the menu too, but the screen hears nothing.
    screen.answers.clear();
    Show(26, &screen);
    Frame(kCancel);
    EXPECT_EQ(state.records[26].done, 1u);
    EXPECT_TRUE(screen.answers.empty());
}

TEST_F(MessageBoxTest, AMenuWithoutChoiceLayersKeepsItsChoice) {
    // This box never had objects added or layers bound, so a move finds no layer to go to and the
    // choice stays 0. Confirm still answers with it. Frame would update the fixture's own box,
    // hence the direct calls.
    CLobbySceneMessage bare(&client, &client.context);
    Show(26, &screen);
    Input(BUTTON_DOWN);
    bare.Update(0);
    EXPECT_EQ(state.records[26].choice, 0);
    Input(kConfirm);
    bare.Update(0);
    EXPECT_EQ(screen.answers, (std::vector<std::pair<uint32_t, int32_t>>{{26, 0}}));
}

TEST_F(MessageBoxTest, OtherMessagesSwitchTheTextFieldOff) {
    CImeInput* field = client.context.textField;
    // The field starts active and filled, so the checks below show that the box both switched it
    // off and emptied it.
    field->SetActive(1);
    field->SetText("typed");
    Show(1, &screen);
    Frame(0);
    EXPECT_EQ(field->active, 0u);
    EXPECT_EQ(field->GetTotalLength(), 0u);
}

// Starts each test on the password message, with the client's socket joined to one the test can
// read.
class PasswordTest : public MessageBoxTest {
  protected:
    TestListener server;
    int near = kNoSocket, far = kNoSocket;
    void SetUp() override {
        MessageBoxTest::SetUp();
        ASSERT_TRUE(server.ConnectPair(&near, &far));
        client.socket = near;
        Show(19, &screen);
        // For message 19 the choice holds the room number that will be sent. It is set after Show
        // so that showing the message cannot overwrite it.
        state.records[19].choice = 77; // the room asking
    }
    void TearDown() override {
        SocketClose(far);
        MessageBoxTest::TearDown();
    }
    // Bytes the server has, waiting at most a moment.
    std::vector<uint8_t> Received(size_t n) { return ReadExactly(far, n); }
};

TEST_F(PasswordTest, ReturnSendsTheRoomAndPasswordThenWaitsForTheAnswer) {
    // The first frame switches the text field on, which must happen before anything is typed.
    Frame(0);
    CImeInput* field = client.context.textField;
    EXPECT_EQ(field->active, 1u);
    // The first two pieces fill the 8 bytes exactly, so the 9 is dropped.
    for (const char* piece : {"1234", "5678", "9"})
        field->InsertText(piece);
    char text[16] = {};
    field->GetText(text, sizeof text);
    EXPECT_STREQ(text, "12345678") << "more than 8 bytes cannot be typed";
    Frame(0, {0x1C});
    // Sending moves on to message 5, a wait, while the screen to return to is kept and the typed
    // password is cleared.
    EXPECT_EQ(state.number, 5u);
    EXPECT_EQ(state.records[5].done, 0u);
    EXPECT_EQ(state.returnScene, &screen);
    EXPECT_EQ(field->GetTotalLength(), 0u);
    // The payload is the room number in 4 bytes, the 8 password bytes and a closing zero, 13 in
    // all.
    std::vector<uint8_t> payload = TestU32(77);
    for (char c : std::string("12345678"))
        payload.push_back(uint8_t(c));
    payload.push_back(0);
    const std::vector<uint8_t> expected = TestClientFrame(kLobbyKindRoomPassword, payload, kLobbyInitialKey);
    EXPECT_EQ(Received(expected.size()), expected);
}

TEST_F(PasswordTest, NothingIsSentForAnEmptyOrUnfinishedPassword) {
    CImeInput* field = client.context.textField;
    Frame(0, {0x9C}); // keypad Enter on an empty field
    EXPECT_EQ(state.number, 19u);
    // A frame with no key down, so the next Return counts as a new press.
    Frame(0);
    field->InsertText("ab");
    // Return while composing belongs to the composition, so it must not send. The flag drops only
    // once the key is released, and the next Enter then sends.
    field->composing = 1;
    Frame(0, {0x1C});
    EXPECT_EQ(state.number, 19u) << "a composition is still going on";
    Frame(0, {0x1C});
    Frame(0); // Return let go: the composing flag is dropped
    EXPECT_EQ(field->composing, 0u);
    Frame(0, {0x9C});
    EXPECT_EQ(state.number, 5u);
    Frame(0);
    // The two letters take as much room as a full password: 4 bytes for the room and 9 for the
    // text, plus 10 around the payload.
    EXPECT_EQ(Received(10 + 13).size(), 23u);
}

// The time rows fit (800 - ms) / 50, at most 10 bars: 700 gives 2, 750 gives 1, and 1 would give
// 15 but is capped. A time of 0 gives no bars, and row 0 goes by the larger of its two times. Rows
// 2 and 3 show a tenth of the count, rounded down: 40 gives 4, 99 gives 9.
TEST(LineTestBars, RowsFromTheResultWords) {
    const struct {
        uint32_t results[5]; // TCP send, TCP receive, UDP time, UDP received, UDP sent ms/counts
        uint32_t row, bars;
    } rows[] = {
        {{0, 0, 0, 0, 0}, 0, 0},   {{800, 0, 0, 0, 0}, 0, 0},   {{300, 0, 0, 0, 0}, 0, 10},
        {{700, 0, 0, 0, 0}, 0, 2}, {{100, 700, 0, 0, 0}, 0, 2}, {{1, 0, 0, 0, 0}, 0, 10},
        {{799, 0, 0, 0, 0}, 0, 0}, {{0, 0, 99, 0, 0}, 1, 10},   {{0, 0, 750, 0, 0}, 1, 1},
        {{0, 0, 0, 99, 40}, 2, 4}, {{0, 0, 0, 99, 40}, 3, 9},   {{0, 0, 0, 100, 0}, 3, 10},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LineTestBars(row.results, row.row), row.bars)
            << "row " << row.row << " words " << row.results[0] << "," << row.results[1] << ","
            << row.results[2] << "," << row.results[3] << "," << row.results[4];
}

// A popup or screen that records which got the frame.
class RecordingScene : public CLobbySceneBase {
  public:
    // Shared by all recorders in a test so that their entries fall in one order. It must be set
    // before the first Update or Draw, which use it unchecked.
    std::vector<std::string>* log = nullptr;
    const char* label = "";
    uint32_t open = 0;
    LIBRARY_CLASS_SLOTS(RecordingScene, "RecordingScene", 92)
    uint32_t IsOpen() const override { return open; }
    uint32_t Update(uintptr_t) override {
        log->push_back(std::string("update ") + label);
        return 1;
    }
    uint32_t Draw(const CSpriteState*) override {
        log->push_back(std::string("draw ") + label);
        return 1;
    }
};

TEST_F(LobbyScreenFixture, TheFrameGoesToTheBoxThenTheOpenPopupThenTheScene) {
    std::vector<std::string> log;
    const char* labels[4] = {"user", "room", "create", "box"};
    RecordingScene* popups[4];
    // Each slot's old popup is deleted before a recorder takes its place. The labels follow the
    // slot order, with the message box last.
    for (uint32_t i = 0; i < 4; i++) {
        delete client.context.popups[i];
        popups[i] = new RecordingScene();
        popups[i]->log = &log;
        popups[i]->label = labels[i];
        client.context.popups[i] = popups[i];
    }
    auto* scene = new RecordingScene();
    scene->log = &log;
    scene->label = "scene";
    delete client.scenes[LOBBY_SCENE_LOGIN];
    client.scenes[LOBBY_SCENE_LOGIN] = scene;
    // Makes the recorder the current scene, the one that gets the frame.
    client.sceneIndex = LOBBY_SCENE_LOGIN;
    // Just one screen is updated per frame: the box while its message is not done, else the first
    // open popup, else the scene. Drawing starts with the scene, then every open popup in slot
    // order, and the box on top. In the third row message 13 is still set but done, so the room
    // popup gets the update.
    const struct {
        bool message, done;
        uint32_t open[3];
        std::vector<std::string> expected;
    } rows[] = {
        {false, false, {0, 0, 0}, {"update scene", "draw scene"}},
        {true, false, {1, 0, 1}, {"update box", "draw scene", "draw user", "draw create", "draw box"}},
        {true, true, {0, 1, 1}, {"update room", "draw scene", "draw room", "draw create"}},
        {false, false, {0, 0, 1}, {"update create", "draw scene", "draw create"}},
    };
    for (const auto& row : rows) {
        log.clear();
        client.context.messageBox.number = row.message ? 13u : uint32_t(LOBBY_MSG_NONE);
        client.context.messageBox.records[13].done = row.done;
        // Only the first three popups are opened this way. The box's own open flag stays 0, so it
        // is the message number and its done flag that bring it in.
        for (int i = 0; i < 3; i++)
            popups[i]->open = row.open[i];
        client.Update();
        client.Draw();
        EXPECT_EQ(log, row.expected);
    }
}
} // namespace
