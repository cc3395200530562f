// What the windowed network and lobby tests share: a player's game made ready for the network
// scene (its menus' sheet marked, its name and port), the way from the title menu to the road
// menu, and a battle between games from the character select to its end.
#pragma once

#include "tests/support/windowed_game.h"

#include <cstdint>
#include <string>
#include <vector>

// The menus' sheet (Select_07) and the select's backdrop (Select_01) one plain colour each; with
// the battle's textures marked, the slot set-up's sheet (Select_04) and the console too, the
// console's result captions and menu window pieces in colours of their own.
constexpr uint32_t kNetSheetColour = 0xFFC020C0, kBackdropColour = 0xFF30C040, kSlotsColour = 0xFF2040E0,
                   kConsoleColour = 0xFFE0C020, kResultColour = 0xFF20E0E0, kMenuColour = 0xFFF08020;

// Prepares the game (see WindowedGame::Prepare) with the menus' sheet marked and the player's
// name and battle port in its settings.
bool PrepareNetPlayer(WindowedGame* p, const char* name, uint16_t port);
bool MarkBattleTextures(WindowedGame* p);
// Starts the game, goes through the title menu's network entry (three to the right of the
// story) and waits until the road menu takes keys.
bool EnterRoadMenu(WindowedGame* p, const std::vector<std::string>& env = {});

// The road menu's lobby item (with the environment of the lobby's server): the lobby's entrance,
// or already its login once a server answered.
bool EnterLobby(WindowedGame* p, const std::vector<std::string>& env);
// Types the text key by key into the lobby's text field once the state (a pattern) takes typing
// there, until the field holds it (a password by its length).
bool TypeIntoLobbyField(WindowedGame* p, const std::string& state, const char* text, bool password);
// The login screen: the name, the password (each committed with Return), then the button.
bool LogInToLobby(WindowedGame* p, const char* name, const char* password);
// Whether one of the colours the sample lobby tells its screens apart by (a window's or a
// message's shade, the backdrop, a button, the lock mark: see lobby_content.h) fills most of
// the rectangle of the 1024 x 768 layout (its texts cover the rest).
bool ShowsLobbyPicture(const XScreenshot& shot, uint32_t colour, int x, int y, int w, int h);

// The character select's page and a battle's world as a player sees them.
bool ShowsSelectPage(const XScreenshot& shot);
bool ShowsBattleWorld(const XScreenshot& shot);

// From the select: the host edits the first free slot (button 8 moves there, on its kind row),
// makes it a computer, gives its ready word and comes back to its own slot (button 7).
bool AddComputerOpponent(WindowedGame* host);
// Every player gives its ready word, the clients first; the host's takes everybody to the
// settings page, and the host starts from its start row; true once every game plays the battle.
// What failed, with the failing game's state, in *why.
bool PlayFromSelect(WindowedGame* host, const std::vector<WindowedGame*>& clients, std::string* why);
// The players shoot until the battle ends: every game shows its result caption (a client's
// follows the host's clock) and the host then its after-battle menu. Keys stop once a game is
// past its battle, so that none picks a row of the menu.
bool PlayToTheEnd(WindowedGame* host, const std::vector<WindowedGame*>& clients, std::string* why);
// The host's after-battle menu: down to the row, confirmed, and yes in its question box.
bool ChooseAfterBattleRow(WindowedGame* host, int row, std::string* why);
