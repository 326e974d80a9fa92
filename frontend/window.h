// window.h - the SDL2 window front end.
#pragma once

#include "frontend/run.h"

struct WindowOptions {
    bool aspect43 = false;     // stretch to 4:3 instead of integer scaling
    bool fullscreen = false;
    bool mute = false;         // no sound from the PC's speaker
};

// Whether a window can be opened here (built with SDL2, a display present).
bool WindowAvailable();

// Runs the program in a window and returns its exit code.
int RunInWindow(ProgramFn program, const WindowOptions& options);
