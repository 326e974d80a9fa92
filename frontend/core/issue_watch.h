// issue_watch.h - a live preview: the issue's folder watched while the
// program runs, and the run brought back to its place on a sound change.
//
// The front end (the window, the terminal) runs the program with
// RunWatchedRealTime in place of RunRealTime. Between the program's turns,
// at each look at the host's input, the folder is asked whether anything in
// it changed; once a change has settled (no further change for a moment: an
// editor that writes a file in pieces is left to finish), `check` reads and
// checks the folder and holds what it read, with nothing put in place. A
// sound folder ends the run where it is: the place on screen is read off
// (reading_place.h), `use` puts what `check` held in place, and a fresh run
// keys its way back to the same article and page on the virtual clock
// (jump_host.h) before the live clock takes over. A folder that is not sound
// changes nothing on screen: its faults go to `report`, and one line of
// them to the front end's notice (Presenter::IssueNotice) until a change is
// taken.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "frontend/core/realtime_host.h"

// The notice's line: the PC's screen is as wide.
inline constexpr size_t kIssueNoticeBytes = 80;

struct IssueFaults {
    std::string lines;   // every fault, one a line, each ended by '\n'
    std::string notice;   // one line of at most kIssueNoticeBytes bytes, escaped: the first fault and how many more
};

struct IssueWatch {
    std::string dir;
    // Reads and checks the folder and holds what it read; true when it can
    // be taken, else its faults.
    std::function<bool(IssueFaults& faults)> check;
    // Puts in place what the last `check` that gave true held; called only
    // while no program runs.
    std::function<void()> use;
    // Faults of a change that was not taken; `inTerminal`: the screen is
    // the terminal's, which lines written into it would break.
    std::function<void(const std::string& faults, bool inTerminal)> report;
};

// Changes in a folder and the folders in it: inotify where the system has
// it, else a look at every file's size and time once a second.
class FolderWatch {
public:
    enum class Way {
        Best,   // inotify where it can be had
        Looking,   // the look once a second, always (what a system without inotify gets)
    };
    explicit FolderWatch(const std::string& dir, Way way = Way::Best);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // True once something changed since the last time it said so, and the
    // folder has been still for a moment since. Never waits.
    bool Settled(int64_t nowNs);
    // When Settled is next worth asking.
    int64_t NextLookNs(int64_t nowNs) const;

private:
    void AddWatches();
    std::string Signature() const;

    std::string dir_;
    int fd_ = -1;   // inotify, or -1 for the polled fallback
    std::string signature_;
    int64_t lastPollNs_ = 0;
    int64_t changedNs_ = -1;   // the last change not yet settled
};

// RunRealTime's run with the folder watched (see above).
// `inTerminal`: the presenter is the terminal's.
ProgramExit RunWatchedRealTime(Presenter& presenter, ProgramFn program, const IssueWatch& watch, bool inTerminal);
