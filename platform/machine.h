// machine.h - power-on and the program's way out.
//
// The emulated PC is one machine per process: the adapter, the BIOS data
// area, the keyboard buffer and the console state are globals, as they are on
// a real PC. PowerOn puts all of them into the state of a PC sitting at a DOS
// prompt: mode 3, every cell 0x0720, the cursor at column 1, row 1.
#pragma once

#include <string>
#include <utility>

// Resets every part of the emulated PC. Called by main before the program
// starts and by tests before each case.
void PowerOn();

// Thrown to end the program. main catches it after the front end has put the
// host terminal or window back, prints `message` to standard output and
// exits with `code`. Nothing deep inside the program calls exit().
struct ProgramExit {
    ProgramExit() = default;
    explicit ProgramExit(int exitCode, std::string out = {}, std::string err = {})
        : code(exitCode), message(std::move(out)), errorText(std::move(err))
    { }

    int code = 0;
    std::string message;   // text for standard output, written after the front end closes
    std::string errorText;   // text for standard error, written after the front end closes
};
