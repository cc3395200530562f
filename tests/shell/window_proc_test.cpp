/*
 * Types characters through WindowProc and reads them back from the lobby client's text field,
 * active and then inactive. LobbyTextField is asked before, during and after the client's life,
 * which the inner block bounds.
 */
#include "lobby/lobby_client.h"
#include "platform/window/window.h"
#include "shell/game.h"
#include "ui/ime_input.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string FieldText(CImeInput* field) {
    char text[32] = {};
    field->GetText(text, sizeof text);
    return text;
}

TEST(WindowProc, TheLobbyTextFieldTakesTypingFirstWhileActive) {
    EXPECT_EQ(LobbyTextField(), nullptr);
    {
        CLobbyClient client;
        client.Setup("QZV", "QZV", nullptr, nullptr, "127.0.0.1", 0, 0);
        CImeInput* field = LobbyTextField();
        ASSERT_EQ(field, client.context.textField);
        field->SetActive(1);
        EXPECT_EQ(WindowProc(WMSG_CHAR, 'a', 0), 0);
        WindowProc(WMSG_CHAR, 'b', 0);
        EXPECT_EQ(FieldText(field), "ab");
        field->SetActive(0);
        WindowProc(WMSG_CHAR, 'c', 0);
        // Empty, not "ab": the letters typed earlier are gone too once the field is inactive.
        EXPECT_EQ(FieldText(field), "") << "an inactive field lets the message go on";
    }
    EXPECT_EQ(LobbyTextField(), nullptr) << "a shut-down client offers no field";
}
} // namespace
