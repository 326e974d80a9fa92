// front_ends.cpp - the table of front ends (front_ends.h).
#include "cli/front_ends.h"

#include <cstring>

#include "cli/command_line.h"
#include "frontend/headless/headless.h"
#include "frontend/terminal/terminal.h"
#include "frontend/window/window.h"

namespace {

// A display that does not answer (a DISPLAY left from a session that is
// gone) is no display.
bool WindowCanOpen() { return WindowAvailable() && DisplayAnswers(); }
int Window(const CommandLine& line, ProgramFn program, bool fallBack)
{
    WindowOptions window = line.window;
    window.orTerminal = fallBack;
    return RunInWindow(program, window);
}
static_assert(kNoWindowHere == kFrontEndCannotStart);

// The last resort of the automatic choice: where it cannot start either (no
// terminal), it says so itself.
bool TerminalCanStart() { return true; }
int Terminal(const CommandLine& line, ProgramFn program, bool) { return RunInTerminal(program, line.terminal); }

int Headless(const CommandLine& line, ProgramFn program, bool) { return RunHeadlessProgram(line.headless, program); }

constexpr FrontEnd kFrontEnds[] = {
    {.flag = "--window", .help = "show the PC in a window (SDL2)", .available = WindowCanOpen, .run = Window},
    {.flag = "--terminal", .help = "show the PC in this terminal", .available = TerminalCanStart, .run = Terminal},
    {.flag = "--headless",
     .help = "a virtual clock and a key script (tests, screenshots)",
     .available = nullptr,
     .run = Headless},
};

}   // namespace

std::span<const FrontEnd> FrontEnds() { return kFrontEnds; }

const FrontEnd* FrontEndNamed(const char* flag)
{
    for (const FrontEnd& row : kFrontEnds) {
        if (std::strcmp(row.flag, flag) == 0) return &row;
    }
    return nullptr;
}
