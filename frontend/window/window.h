// window.h - the SDL2 window front end.
//
// The window's code and SDL2 live in a module of their own, vox1-window.so,
// beside the program in the build tree and in the program's library folder
// when installed, so that SDL and the libraries it brings load only when a
// window is shown: the terminal, headless runs, --help and --version start
// without them. The module speaks through a small versioned table of plain
// functions (module.h); RunInWindow opens it and presents through it.
#pragma once

#include <string>

#include "frontend/core/run.h"

extern "C" struct Vox1WindowTable;

struct WindowOptions {
    bool aspect43 = false;     // 4:3 as the monitor showed it, kept sharp, instead of whole multiples
    bool fullscreen = false;
    bool mute = false;         // no sound from the PC's speaker
};

// Whether a window can be opened here (built with SDL2, a display named).
bool WindowAvailable();
// Whether the display named answers: false for a DISPLAY left over from a
// session that is gone, so that a run without a front end chosen goes to
// the terminal instead. Connects and hangs up; loads nothing.
bool DisplayAnswers();

// Runs the program in a window and returns its exit code: 2 with one line
// when there is no display, or the window's module or SDL2 cannot be loaded.
int RunInWindow(ProgramFn program, const WindowOptions& options);

// Opens the window's module at `path` and checks that its table is the
// version this program speaks. Null with a one-line reason otherwise.
const Vox1WindowTable* LoadWindowModule(const std::string& path, std::string& error);
