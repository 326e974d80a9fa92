// headless.h - the headless front end: a virtual clock, a key script, and
// the screen recorded as data.
//
//   vox1 --headless --keys SCRIPT [--dump FILE] [--screenshots DIR] [--snap-at MS,...] [--wav FILE]
//                 [--trace FILE]
//
// The script's language is in script.h, the host that types it in
// scripted_host.h, the records in record.h, the checks and writing of the
// files in outputs.h. Every wait advances virtual time at once. When every
// token has taken effect and the program asks for a key that is not there,
// the run ends with a record "why":"end" and exit status 124
// (kScriptEndStatus).
//
// Exit status 74 means an output could not be written: the dump (checked
// on every write and on close), a screenshot or the WAV file. The outputs
// are written under a temporary name and put in place when complete, so a
// refused or failed run leaves earlier files as they were and a reader
// never sees half a line or half a picture.
//
// The trace (--trace FILE, or - for standard output) has one line per
// event of the PC (platform/trace.h lists them), each after its virtual time
// in milliseconds, and one where the run took a record:
//   3500.000 key 0d 1c
//   3500.000 record snap
// Without --trace no listener is installed and nothing of this runs.
//
// In-process callers (tests) use RunHeadless and read the records back;
// the vox1 program writes them with --dump as one JSON object per line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/exit_status.h"
#include "frontend/core/run.h"
#include "frontend/headless/record.h"
#include "frontend/headless/script.h"

struct HeadlessOptions {
    std::string script;
    std::string keysFile;   // read after `script`; empty: none
    std::string dumpPath;   // empty: no dump file
    std::string screenshotDir;   // empty: no screenshots
    std::vector<int64_t> snapAtMs;
    std::string wavPath;   // empty: no WAV file of the speaker
    std::string tracePath;   // empty: no trace file; "-": standard output
    bool keepTrace = false;   // true: the trace's lines in HeadlessResult::trace too
    bool keepRecords = true;   // false: records go only to the dump and screenshots
};

struct HeadlessResult {
    int exitStatus = 0;   // the process's status: the program's code, kScriptEndStatus, 2 or 74
    bool refused = false;   // stopped before the run (exitStatus 2): bad options
    std::string error;   // a one-line message: why it was refused, or the outputs that failed
    std::string stdoutText;   // what the program printed (the runtime-error line)
    std::string stderrText;   // the sentence that explains a stop, if any
    std::vector<Snapshot> records;
    std::vector<std::string> trace;   // with keepTrace: the trace's lines, without line ends
};

// Runs `program` headless. Errors in the options (a bad token, a dump file or
// screenshot folder that cannot be written) give exit status 2 and `error`
// before anything runs.
HeadlessResult RunHeadless(const HeadlessOptions& options, ProgramFn program);

// RunHeadless for the vox1 program: what the program printed goes to
// standard output and standard error, a refusal or failed output as one
// line "vox1: ..." on standard error; gives the exit status. SIGHUP, SIGINT,
// SIGQUIT and SIGTERM end the run at once, in any state, with 128+n and
// none of the outputs still being written put in place.
int RunHeadlessProgram(const HeadlessOptions& options, ProgramFn program);
