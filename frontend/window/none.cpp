// none.cpp - the window front end of a build without SDL2.
#include "base/exit_status.h"
#include "frontend/window/window.h"

#include <cstdio>

bool WindowAvailable() { return false; }

bool DisplayAnswers() { return false; }

int RunInWindow(ProgramFn, const WindowOptions& options)
{
    if (options.orTerminal) return kNoWindowHere;   // never asked for: nothing to say
    std::fprintf(stderr, "vox1: this build has no window (built without SDL2); try --terminal\n");
    return kExitUsage;
}
