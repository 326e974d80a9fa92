// headless.h - the headless front end: a virtual clock, a key script, and
// the screen recorded as data.
//
//   vox1 --headless --keys SCRIPT [--dump FILE] [--screenshots DIR] [--snap-at MS,...] [--wav FILE]
//
// SCRIPT is a list of tokens separated by white space, taken in order:
//   Enter Esc Backspace Tab Space Up Down Left Right Home End PgUp PgDn Ins
//   Del F1..F12 Ctrl+Home Alt+3 Ctrl+Break   named keys (any Ctrl+/Alt+/Shift+
//                                            combination the PC reports)
//   w H * ...       a single printable character (UTF-8; Polish letters too)
//   type:TEXT       each character of TEXT
//   wait:MS         the next token takes effect MS virtual ms after the one before
//   snap            a snapshot once the program has read every earlier key
//                   and asks for one that is not there (tokens after it take
//                   effect only once it is recorded)
// Every wait advances virtual time at once. When every token has taken
// effect and the program asks for a key that is not there, the run ends
// with a record "why":"end" and exit status 124 (kScriptEndStatus).
//
// A script file is read as a stream (a UTF-8 byte-order mark at its start is
// skipped), so its memory stays a few bytes a token. A token is at most
// kMaxTokenBytes long, and the waits of one script add up to at most
// kMaxScriptWaitMs (about 31 years); a script beyond either is refused.
//
// Exit status 74 means an output could not be written: the dump (checked
// on every write and on close), a screenshot or the WAV file. The dump is written under a
// temporary name and put in place when the run ends, so a refused or failed
// run leaves an earlier dump as it was and a reader never sees half a line.
//
// In-process callers (tests) use RunHeadless and read the records back;
// the vox1 program writes them with --dump as one JSON object per line.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/core/run.h"
#include "platform/keyboard.h"

// The exit status of a run whose script ran out.
inline constexpr int kScriptEndStatus = 124;

// Tells the program's looks at an idle keyboard from the others, for a host
// that types a script. A look that finds a key, or a wait for a key that
// ends with one, hands that key out; a look at the empty buffer straight
// after it (the menu reading every waiting code before it acts) still
// belongs to that key. Any other look at an empty buffer is the program
// with nothing to do: the moment to take a snapshot or to end the script.
// Output and waits on the clock end a hand-out.
class IdleLooks {
public:
    // At the start of each look: whether this one can be idle.
    bool MayBeIdle()
    {
        const bool may = !handedOut_;
        handedOut_ = false;
        return may;
    }
    // At the end of a look or a wait for a key: a key there now will be read.
    void Leaving(bool keyThere) { handedOut_ = keyThere; }
    void Busy() { handedOut_ = false; }

private:
    bool handedOut_ = false;
};

// Exit status of a run whose outputs (dump, screenshots, WAV) could not all
// be written.
inline constexpr int kOutputFailedExit = 74;

inline constexpr size_t kMaxTokenBytes = 4096;
inline constexpr int64_t kMaxScriptWaitMs = 1'000'000'000'000;

struct HeadlessOptions {
    std::string script;
    std::string keysFile;        // read after `script`; empty: none
    std::string dumpPath;        // empty: no dump file
    std::string screenshotDir;   // empty: no screenshots
    std::vector<int64_t> snapAtMs;
    std::string wavPath;         // empty: no WAV file of the speaker
    bool keepRecords = true;     // false: records go only to the dump and screenshots
};

// One recorded state of the PC.
struct Snapshot {
    int seq = 0;
    std::string why;             // "snap", "time", "exit", "end"
    int64_t tNs = 0;
    int exitCode = 0;            // for "exit"
    int mode = 0;
    int cursorColumn = 0, cursorRow = 0;   // from 1
    int cursorStart = 0, cursorEnd = 0;    // the BIOS shape
    uint8_t textAttr = 0;
    uint64_t bells = 0;                    // bell bytes the console has received since start
    bool speaker = false;                  // whether the speaker sounds at this moment
    std::array<std::string, 25> rows;      // text modes: UTF-8, 80 characters each
    std::vector<uint8_t> codes;            // text modes: 2000 character bytes
    std::vector<uint8_t> attrs;            // text modes: 2000 attribute bytes
    std::vector<uint8_t> dac;              // 768 bytes
    std::vector<uint8_t> font;             // 256 x 16 bytes, plane 2
    std::vector<uint8_t> pixels;           // mode 13h: 64,000 bytes

    // Helpers for tests; column and row count from 1.
    uint8_t Code(int column, int row) const { return codes[(row - 1) * 80 + column - 1]; }
    uint8_t Attr(int column, int row) const { return attrs[(row - 1) * 80 + column - 1]; }
    std::string Text(int column, int row, int length) const;   // raw bytes
};

struct HeadlessResult {
    int exitStatus = 0;          // the process's status: the program's code, kScriptEndStatus, 2 or 74
    bool refused = false;        // stopped before the run (exitStatus 2): bad options
    std::string error;           // a one-line message: why it was refused, or the outputs that failed
    std::string stdoutText;      // what the program printed (the runtime-error line)
    std::string stderrText;      // the sentence that explains a stop, if any
    std::vector<Snapshot> records;
};

// One script token turned into what it does.
// One script token turned into what it does (8 bytes: scripts can be long).
struct ScriptToken {
    enum Kind : uint8_t { Key, Nothing, Wait, Snap, Break } kind = Key;   // Nothing: a key the PC reports nothing for
    KeyCode key{};
    int32_t waitMs = 0;
};

// Parses SCRIPT; on an unknown token gives nothing and a message naming it.
std::optional<std::vector<ScriptToken>> ParseScript(const std::string& script, std::string& error);
// Reads tokens from `in` until its end and adds them to `tokens` (the waits
// already there count towards the limit); false with a message on a bad one.
bool ParseScriptStream(std::istream& in, std::vector<ScriptToken>& tokens, std::string& error);
// A token as an error message shows it: cut to a readable length, control
// bytes, backslashes and bytes that are not UTF-8 written as \xNN.
std::string ShownToken(const std::string& token);

// Runs `program` headless. Errors in the options (a bad token, a dump file or
// screenshot folder that cannot be written) give exit status 2 and `error`
// before anything runs.
HeadlessResult RunHeadless(const HeadlessOptions& options, ProgramFn program);

// The PC's state as a record holds it (seq, why and time left empty): what
// tests compare with expected screens at moments of their own choosing.
Snapshot CaptureScreen();

// The dump line of one record.
std::string SnapshotJson(const Snapshot& snapshot);
// A JSON string of UTF-8 text, every control character escaped.
std::string JsonString(std::string_view text);
