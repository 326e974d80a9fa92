// issue_watch.h - a live preview: the issue's folder watched while the
// program runs, and the run brought back to its place on a sound change.
//
// The front end (the terminal) runs the program with RunWatchedRealTime in
// place of RunRealTime. Between the program's turns, at each look at the
// host's input, the folder is asked whether anything in it changed; once a
// change has settled (no further change for a moment: an editor that writes
// a file in pieces is left to finish), `check` reads and checks the folder
// with nothing put in place. A sound folder ends the run where it is: the
// place on screen is read off (reading_place.h), `use` puts the new issue in
// place, and a fresh run keys its way back to the same article and page on
// the virtual clock (jump_host.h) before the live clock takes over. A folder
// that is not sound changes nothing on screen: its faults go to `report`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "frontend/core/realtime_host.h"

struct IssueWatch {
    std::string dir;
    // Reads and checks the folder; true when sound, else its faults, one a line.
    std::function<bool(std::string& faults)> check;
    // Puts the issue in the folder in place; called only while no program
    // runs. False (faults given) when the folder changed again meanwhile
    // and is no longer sound: the issue in place stays.
    std::function<bool(std::string& faults)> use;
    // Faults of a change that was not taken; `inTerminal`: the screen is
    // the terminal's, which lines written into it would break.
    std::function<void(const std::string& faults, bool inTerminal)> report;
};

// Changes in a folder and the folders in it: inotify where the system has
// it, else a look at every file's size and time once a second.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& dir);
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
