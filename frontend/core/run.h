// run.h - running the magazine on a front end.
#pragma once

#include "platform/host.h"
#include "platform/machine.h"

using ProgramFn = void (*)();

// Powers the PC on, makes `host` the current host, runs `program` until it
// ends (a ProgramExit) and gives that back. The front end restores the host
// terminal or window after this returns, then prints the exit's message.
ProgramExit RunOnHost(Host& host, ProgramFn program);
