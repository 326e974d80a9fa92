// command_line.h - the command line of vox1, read into what to run.
//
//   vox1                    the window where there is a display, else the terminal
//   vox1 --window [--aspect-43 (the default) | --square-pixels] [--fullscreen | --windowed] [--mute | --sound]
//                           (those not given: as the window was left last time)
//   vox1 --terminal [--mute | --sound]
//   vox1 --headless --keys SCRIPT [--dump FILE] [--screenshots DIR] [--snap-at MS,...] [--wav FILE]
//                   [--trace FILE]
//   vox1 --export DIR       the issue as text, web pages and a PNG; nothing runs
//   vox1 --check            whether the picture at the end of vox1 is whole; nothing runs
//   any of these --lang pl|en   the Polish edition (the default) or the English one
//   any of these --issue DIR    the issue written in DIR instead of the compiled one
//   vox1 --issue DIR --check    whether the issue in DIR keeps every rule; nothing runs
//   vox1 --issue DIR --watch [--window | --terminal]   DIR read again whenever it changes
//   vox1 --new-issue DIR        a starter issue written into DIR; nothing runs
//
// Options only choose how the PC is shown; the magazine runs the same.
// Nothing here touches a file: the rules are those of the options alone.
#pragma once

#include <iosfwd>
#include <string>

#include "cli/front_ends.h"
#include "frontend/headless/headless.h"
#include "frontend/terminal/terminal.h"
#include "frontend/window/window.h"

struct CommandLine {
    enum Action { Stop, Run, Export, Check, NewIssue, Web } action = Stop;
    // Run: the front end named (front_ends.h); null when none was, and
    // main() takes the first that can start here.
    const FrontEnd* frontEnd = nullptr;
    // Stop: the exit status; with `printed` the help or the version went to
    // the stream given, else `error` says what is wrong (one line, without
    // the program's name) and the status is kExitUsage.
    int exitStatus = 0;
    bool printed = false;
    std::string error;
    WindowOptions window;
    TerminalOptions terminal;
    HeadlessOptions headless;
    std::string exportDir;
    // --issue DIR: read at start (main), then the edition --lang names, or
    // its first; without it the edition is chosen here.
    std::string issueDir;
    std::string lang;
    std::string newIssueDir;
    // --watch: DIR read again on every change, the reader kept at its page
    // (the window or the terminal; main() fills in their watch).
    bool watch = false;
    // --issue DIR --web OUT: the browser folder to write.
    std::string webDir;

    // Whether the front end named is the one of `flag` ("--headless").
    bool Runs(const char* flag) const { return frontEnd != nullptr && frontEnd == FrontEndNamed(flag); }
};

// Reads the options and, for the compiled issue, chooses the edition they
// ask for; --help and --version write to `out`.
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out);
