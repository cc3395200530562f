// Between platform modules only: the SDL window behind the game window.
#pragma once

struct SDL_Window;
SDL_Window* WindowGetSdlWindow();
