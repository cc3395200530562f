// The main lobby and the room popup started over the sample screens: every layer they bind
// is found in its scene file.
#include "lobby/lobby_main_scene.h"
#include "lobby/lobby_room_information.h"

#include "lobby/lobby_client.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_content/lobby_content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
// Builds the sample content in a temporary folder, sets up a client inside it, then checks the
// layer pointers the two screens hold afterwards.
TEST(LobbySampleScreens, TheMainLobbyAndTheRoomPopupFindEveryLayer) {
    TempFolder folder;
    std::filesystem::create_directories(folder.File("Data"));
    std::vector<uint8_t> atlas;
    std::string reason;
    ASSERT_EQ(BuildLobbyContent(folder.Path(), &atlas, &reason), 1) << reason;
    const std::filesystem::path before = std::filesystem::current_path();
    // Setup is given no folder, so the client runs from inside the generated one. The old
    // directory was saved above and is put back at the end.
    std::filesystem::current_path(folder.Path());
    {
        // The inner block destroys the client while the sample folder is still the current
        // directory. The folder object is declared first, so it goes last.
        CLobbyClient client;
        client.Setup("QZV", "QZV", nullptr, nullptr, "127.0.0.1", 0, 0);
        // The casts are unchecked, so the slots must hold objects of these types. A null slot
        // stays null through the cast and is caught by the ASSERT lines before the table reads its
        // members.
        auto* lobby = static_cast<CLobbyMainScene*>(client.scenes[LOBBY_SCENE_MAIN]);
        auto* popup =
            static_cast<CLobbyRoomInformation*>(client.context.popups[LOBBY_POPUP_ROOM_INFORMATION]);
        ASSERT_NE(lobby, nullptr);
        ASSERT_NE(popup, nullptr);
        // The names only label a failure; nothing is looked up by them here.
        const struct {
            const char* name;
            const CSceneObject* layer;
        } layers[] = {
            {"bg02", lobby->background},
            {"Base", lobby->base},
            {"chat", lobby->chatFrame},
            {"mowa", lobby->mowa},
            {"kira", lobby->band},
            {"chat_loc", lobby->lockMark},
            {"chat_in", lobby->statusMark},
            {"help_lobby", lobby->help},
            {"Select1", lobby->tabMarks[0]},
            {"Select2", lobby->tabMarks[1]},
            {"Select3", lobby->tabMarks[2]},
            {"chat_bar", lobby->bars[0]},
            {"chat_bar2", lobby->bars[1]},
            {"chat_bar3", lobby->bars[2]},
            {"room Base", popup->base},
            {"Btest1", popup->lineTest},
            {"Broomin1", popup->join},
            {"Btest2", popup->lineTestSelected},
            {"Broomin2", popup->joinSelected},
        };
        // EXPECT lets one run report every missing layer instead of stopping at the first.
        for (const auto& l : layers)
            EXPECT_NE(l.layer, nullptr) << l.name;
        for (uint32_t c = 0; c < kLobbyConditionCount; c++)
            EXPECT_NE(popup->conditions[c], nullptr) << "condition " << c;
        for (uint32_t r = 0; r < kLobbyRestrictionCount; r++)
            EXPECT_NE(popup->restrictions[r], nullptr) << "restriction " << r;
    }
    std::filesystem::current_path(before);
}
} // namespace
