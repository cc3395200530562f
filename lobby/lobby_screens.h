// Makes the lobby's screens and popups for a client being set up, each constructed with the
// client and its context and then started (its scene file loaded).
#pragma once

class CLobbyClient;

void CreateLobbyScreens(CLobbyClient* client);
