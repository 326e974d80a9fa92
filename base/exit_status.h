// exit_status.h - the exit statuses of the vox1 program, in one place.
//
// The magazine's own codes (0, and the runtime errors 2, 3, 5, 100 and 101
// after a failed file operation) are what the DOS program returned. The
// others belong to this program: main, the front ends and the export use
// these names, and --help, the manual and the README show the table below
// (a test compares them).
#pragma once

// A bad command line, a front end that cannot start here, or an output
// folder or file that cannot be used; also running out of memory.
inline constexpr int kExitUsage = 2;
// --issue DIR: the issue in DIR breaks a rule of the format (each fault on
// standard error as file:line:column: what is wrong).
inline constexpr int kExitBadContent = 65;
// --export: the executable holds no intact picture.
inline constexpr int kExitNoPicture = 66;
// An output (dump, screenshot, WAV, export, --help into a full pipe) could
// not be written.
inline constexpr int kExitOutputFailed = 74;
// Headless: the key script ran out while the program waited for a key.
inline constexpr int kScriptEndStatus = 124;
// The window closed from the desktop: a normal end, as leaving the menu is.
inline constexpr int kExitWindowClosed = 0;
// Ctrl+Break (Ctrl+C in a terminal).
inline constexpr int kExitBreak = 255;
// Ended by signal n.
inline constexpr int ExitForSignal(int signal) { return 128 + signal; }
// The terminal or the X display went away (as a hang-up does).
inline constexpr int kExitHangUp = ExitForSignal(1);

// The statuses as the help, the manual and the README list them.
struct ExitStatusLine {
    const char* status;
    const char* meaning;
};
inline constexpr ExitStatusLine kExitStatusLines[] = {
    {"0", "left from the menu with Esc, or the window was closed"},
    {"2",
     "a bad command line, a front end that cannot start here, an output folder or file that cannot be used, "
     "or not enough memory"},
    {"65", "--issue DIR: the issue in DIR breaks a rule of its format (each fault on standard error as "
           "file:line:column: what is wrong)"},
    {"66", "--export, --check: the executable holds no intact picture"},
    {"74", "an output (dump, screenshot, WAV, export, help) could not be written"},
    {"2 3 5 100 101",
     "the magazine's runtime error after a failed file operation (file or path not found, "
     "access denied, read, write)"},
    {"124", "headless: the key script ended"},
    {"255", "Ctrl+Break"},
    {"128+n",
     "ended by signal n (129 a hang-up, 130 SIGINT, 143 SIGTERM); 129 also when the terminal or the X display goes "
     "away or fails"},
};
