// run.cpp - one run of the program on a host.
#include "frontend/core/run.h"

ProgramExit RunOnHost(Host& host, ProgramFn program)
{
    SetHost(&host);
    PowerOn();
    ProgramExit end;
    try {
        program();
        end.code = 0;   // the program returned without ending itself
    } catch (const ProgramExit& exit) {
        end = exit;
    }
    SetHost(nullptr);
    return end;
}
