// icon.h - the program's icon on its window.
#pragma once

struct SDL_Window;

// Gives the window the program's icon (the one the desktop's menu shows),
// for the title bar and the task switcher. Called once the window is open;
// a window system that takes no icon just keeps its own.
void SetWindowIcon(SDL_Window* window);
