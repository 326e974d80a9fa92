// front_ends.h - the front ends the magazine can be shown on, one row each.
//
// The command line offers each row's flag, with its help, in --help's
// "Front ends" group and lets one be named; main() runs the one named, or
// with none named the first row, in the table's order, that can start here.
// The manual's synopsis and OPTIONS and the bash completion name every row
// (a test reads them against this table). A new front end is a folder under
// frontend/ and a row here: the options of its own, if any, are ordinary
// options of the command line.
#pragma once

#include <span>

#include "frontend/core/run.h"

struct CommandLine;

struct FrontEnd {
    const char* flag;   // "--window", as the command line takes it
    const char* help;   // its line in --help
    // Asked by main() only when no front end is named, row by row: whether
    // this one can start here. Null for one that starts only when named.
    bool (*available)();
    // Called by main() once the command line is read: runs `program` on
    // this front end with the options given, and gives the exit status.
    // `fallBack`: chosen without being named, so that where it finds it
    // cannot start after all, it says why in one line and gives
    // kFrontEndCannotStart, and main() tries the next row.
    int (*run)(const CommandLine& line, ProgramFn program, bool fallBack);
};

// What run gives, with `fallBack`, where the front end cannot start here.
inline constexpr int kFrontEndCannotStart = -1;

// Every front end, in the order --help lists them and the automatic choice
// tries them.
std::span<const FrontEnd> FrontEnds();

// The row whose flag is `flag`; null for none.
const FrontEnd* FrontEndNamed(const char* flag);
