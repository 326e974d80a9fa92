// window.h - the SDL2 window front end.
//
// The window's code and SDL2 live in a module of their own, vox1-window.so,
// beside the program in the build tree and in the program's library folder
// when installed, so that SDL and the libraries it brings load only when a
// window is shown: the terminal, headless runs, --help and --version start
// without them. The module speaks through a small versioned table of plain
// functions (module.h); RunInWindow opens it and presents through it.
#pragma once

#include <memory>
#include <string>

#include "frontend/core/run.h"

extern "C" struct Vox1WindowTable;
class Presenter;
struct IssueWatch;

struct WindowOptions {
    bool aspect43 = false;   // 4:3 as the monitor showed it, kept sharp, instead of whole multiples
    bool fullscreen = false;
    bool mute = false;   // no sound from the PC's speaker
    // Which of the three the command line gave: those win over the
    // settings kept from the last run (config.h).
    struct Given {
        bool aspect43 = false, fullscreen = false, mute = false;
    } given;
    // Maximised, its size when neither maximised nor fullscreen (0: one
    // picked from the display), and where its frame goes, when `placed`;
    // from the last run.
    bool maximised = false;
    int width = 0, height = 0;
    bool placed = false;
    int x = 0, y = 0;
    // No front end was asked for: where no window opens, RunInWindow says
    // why in one line and gives kNoWindowHere, and the terminal takes over.
    bool orTerminal = false;
    const IssueWatch* watch = nullptr;   // --watch: the issue's folder (issue_watch.h)
};

// RunInWindow's answer, with `orTerminal`, where no window could be opened
// and nothing has run.
inline constexpr int kNoWindowHere = -1;

// Whether a window can be opened here (built with SDL2, a display named).
bool WindowAvailable();
// Whether the display named answers: false for a DISPLAY left over from a
// session that is gone, so that a run without a front end chosen goes to
// the terminal instead. Connects and hangs up; loads nothing.
bool DisplayAnswers();

// Runs the program in a window and returns its exit code: 2 with one line
// when there is no display, or the window's module or SDL2 cannot be
// loaded, or the window cannot open (kNoWindowHere with `orTerminal`).
int RunInWindow(ProgramFn program, const WindowOptions& options);

// Opens the window's module at `path` and checks that its table is the
// version this program speaks. Null with a one-line reason otherwise.
const Vox1WindowTable* LoadWindowModule(const std::string& path, std::string& error);

// The window's presenter over an open window of `window`'s, as RunInWindow
// makes it; for the tests, which drive it without the real-time host.
std::unique_ptr<Presenter> MakeWindowPresenter(const Vox1WindowTable& window);
