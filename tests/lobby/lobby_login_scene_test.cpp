/*
 * Drives the login scene over a real local socket pair: near serves as the client's connection and
 * far stands in for the server. The tests step the scene with buttons or key codes, then look at
 * the shared text field, the own user's login record and the bytes that reach far. The name and
 * password rows borrow the one field, Return moves its text into the record, and the record is
 * sent when confirm is pressed on the button row.
 */
#include "lobby/lobby_login_scene.h"

#include "lobby_screen_fixture.h"
#include "lobby_test_frames.h"
#include "lobby_test_socket.h"
#include "ui/ime_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
class LoginTest : public LobbyScreenFixture {
  protected:
    CLobbyLoginScene* scene = nullptr;
    CImeInput* field = nullptr;
    TestListener server;
    int near = kNoSocket, far = kNoSocket;
    void SetUp() override {
        LobbyScreenFixture::SetUp();
        scene = static_cast<CLobbyLoginScene*>(client.scenes[LOBBY_SCENE_LOGIN]);
        field = client.context.textField;
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(server.ConnectPair(&near, &far));
        client.socket = near;
        client.sceneIndex = LOBBY_SCENE_LOGIN;
    }
    void TearDown() override {
        // near was handed to client.socket in SetUp, so this end alone is closed here.
        SocketClose(far);
        LobbyScreenFixture::TearDown();
    }
    std::string FieldText() {
        char text[64] = {};
        field->GetText(text, sizeof text);
        return text;
    }
    // Whether the server has anything to read within a short wait.
    bool ServerHasBytes() { return SocketWaitReadable(far, 50) == 1; }
};

TEST_F(LoginTest, RowsCycleAndSetTheFieldForTheirText) {
    Step(scene, 0);
    EXPECT_EQ(field->active, 1u) << "the name row opens the field";
    field->InsertText("x");
    Step(scene, BUTTON_UP);
    EXPECT_EQ(scene->row, LOGIN_ROW_NAME) << "typing holds the row";
    field->SetText(nullptr);
    Step(scene, BUTTON_UP);
    EXPECT_EQ(scene->row, LOGIN_ROW_BUTTON);
    EXPECT_EQ(field->active, 0u);
    Step(scene, BUTTON_DOWN);
    EXPECT_EQ(scene->row, LOGIN_ROW_NAME);
    EXPECT_EQ(field->active, 1u);
    const struct {
        int32_t row;
        size_t fits;
    } limits[] = {{LOGIN_ROW_NAME, 31}, {LOGIN_ROW_PASSWORD, 15}};
    for (const auto& limit : limits) {
        scene->row = limit.row;
        // Closed first so that the next step opens the field again with the limit of the row just
        // set, 31 bytes for the name or 15 for the password.
        field->SetActive(0);
        Step(scene, 0);
        field->InsertText(std::string(limit.fits, 'a').c_str());
        field->InsertText("b");
        EXPECT_EQ(FieldText(), std::string(limit.fits, 'a')) << "row " << limit.row;
        field->SetText(nullptr);
    }
}

TEST_F(LoginTest, ReturnTakesTheTextOrStartsFromTheStoredOne) {
    tag_KLDLOGINRECORD& login = client.context.ownUser->login;
    strcpy(login.name, "stored");
    Step(scene, 0);
    Tap(scene, 0x1C);
    EXPECT_EQ(FieldText(), "stored");
    field->SetText("someone");
    // With text in the field, none of these presses may change the row or leave the lobby.
    for (ButtonMask press : {ButtonMask(BUTTON_DOWN), kConfirm, kCancel})
        Step(scene, press);
    EXPECT_EQ(scene->row, LOGIN_ROW_NAME);
    EXPECT_EQ(client.leave, 0u);
    Tap(scene, 0x9C);
    EXPECT_STREQ(login.name, "someone");
    EXPECT_EQ(field->GetTotalLength(), 0u);
    Step(scene, BUTTON_DOWN);
    field->SetText("secret");
    // The Return that ends a composition belongs to the input method. The idle step after it lets
    // the key go, so the next tap counts as a new press.
    field->composing = 1;
    Step(scene, 0, {0x1C});
    EXPECT_STREQ(login.password, "") << "Return ending a composition takes nothing";
    Step(scene, 0);
    Tap(scene, 0x1C);
    EXPECT_STREQ(login.password, "secret");
}

TEST_F(LoginTest, ConfirmSendsTheLoginRecordOnlyFromTheButton) {
    tag_KLDLOGINRECORD& login = client.context.ownUser->login;
    strcpy(login.name, "me");
    strcpy(login.password, "pw");
    login.port = 7000;
    for (int32_t row : {LOGIN_ROW_NAME, LOGIN_ROW_PASSWORD}) {
        scene->row = row;
        Step(scene, kConfirm);
    }
    EXPECT_FALSE(ServerHasBytes());
    EXPECT_EQ(client.context.messageBox.number, uint32_t(LOBBY_MSG_NONE));
    scene->row = LOGIN_ROW_BUTTON;
    Step(scene, kConfirm);
    EXPECT_EQ(client.context.messageBox.number, uint32_t(LOBBY_MSG_LOGIN));
    EXPECT_EQ(client.context.messageBox.returnScene, scene);
    // No hello answer has replaced the session key in this fixture, so the frame is expected under
    // the initial one.
    const auto expected = TestClientFrame(kLobbyKindLogin, TestBytes(login), kLobbyInitialKey);
    EXPECT_EQ(ReadExactly(far, expected.size()), expected);
}

TEST_F(LoginTest, CancelLeavesTheLobbyAndClosesTheConnectionOutsideTheLock) {
    scene->row = LOGIN_ROW_BUTTON;
    // The whole client runs here instead of one scene step, since the test also covers the closing
    // of the socket that follows the scene's request.
    Input(kCancel);
    client.Update();
    EXPECT_EQ(client.leave, 1u);
    EXPECT_EQ(client.socket.load(), kNoSocket);
}
} // namespace
