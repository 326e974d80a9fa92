// outputs.h - the files a headless run writes: checked before it starts,
// written so that a failed or killed run leaves no half file.
//
// Every output is checked before the program runs, in one way: its folder
// must take a new file (a nameless one is made there and dropped, so
// nothing appears in it), no two of the inputs and outputs may be the same
// file, and no screenshot name may be another of them. The screenshot
// folder is made when it is missing; a dump or WAV file's folder is not.
// Each screenshot and the WAV file are written under no name (or a
// temporary one) and renamed into place when complete, never through a
// link; the dump is staged the same way unless it is a device or a pipe.
#pragma once

#include <functional>
#include <string>

#include "base/staged_file.h"

struct HeadlessOptions;
struct Image;

// The outputs a command line names, and what an empty name lacks.
struct OutputOption {
    const char* option;
    std::string HeadlessOptions::*name;
    const char* needs;
};

// The rules of the headless options, before anything is looked at on disk:
// a key script must be given (an empty one is valid), and an output may not
// have an empty name. `given` says whether an option is on the command line.
// "" or the refusal.
std::string HeadlessOptionRules(const HeadlessOptions& options, const std::function<bool(const char* option)>& given);

// Checks every input and output of `options` and makes the screenshot
// folder; "" or the refusal, a line without the program's name.
std::string CheckOutputs(const HeadlessOptions& options);

// Writes a screenshot, staged beside `path`; false with a one-line reason.
bool WriteScreenshot(const std::string& path, const Image& image, std::string& error);

// The dump file. A regular file (or a new one) is written under no name, or
// a temporary one, next to where it goes and put in place by Finish; a
// device or a pipe (/dev/stdout, /dev/null) is written straight. Every write
// and the close are checked; the first failure is kept for Finish to report.
class DumpWriter {
public:
    // `what` names the file in a failure: "the dump file", "the trace file".
    explicit DumpWriter(const char* what = "the dump file") : what_(what) { }
    DumpWriter(const DumpWriter&) = delete;
    DumpWriter& operator=(const DumpWriter&) = delete;
    ~DumpWriter();

    // Opens the dump; false with a message when it cannot be written.
    bool Open(const std::string& path, std::string& error);
    // Adds one line.
    void Write(const std::string& line);
    // Puts the dump in place; false with a message when any of it failed.
    bool Finish(std::string& error);

private:
    bool Failed(int e, std::string& error) const;
    void Keep(int e);
    void Flush();

    const char* what_;
    std::string path_, target_;
    StagedFile staged_;
    int directFd_ = -1;
    int errno_ = 0;
    std::string buffer_;
};
