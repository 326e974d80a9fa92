// terminal.h - the terminal front end: the text screen in a terminal.
#pragma once

#include "frontend/core/run.h"

struct IssueWatch;

struct TerminalOptions {
    bool mute = false;   // no terminal bell for the PC's speaker
    const IssueWatch* watch = nullptr;   // --watch: the issue's folder (issue_watch.h)
};

// Runs the program in the controlling terminal (raw mode, alternate screen)
// and returns its exit code. Standard input or output not a terminal: a
// message on standard error and exit code 2.
int RunInTerminal(ProgramFn program, const TerminalOptions& options = {});
