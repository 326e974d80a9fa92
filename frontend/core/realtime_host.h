// realtime_host.h - the host of every front end that runs on the real clock.
//
// The terminal, the window and the browser page differ only in how they show
// a frame, read input, sleep and sound; everything else is here, once: when
// a frame is due (the frame pacer), what a key press means to the PC, when
// the speaker goes on and off, and how the program's waits meet the clock.
// A front end is a Presenter; RealTimeHost drives it.
//
// The program's waits are promises about time, not orders to sleep. Between
// two moments at which something happens that a person could notice (a new
// frame, the speaker going on or off) or at which the program looks at the
// keyboard, nothing the program does can be seen, so the host's clock runs
// ahead through its waits without sleeping, and the host sleeps once, until
// the moment the next of those things is due, or until input arrives. A
// ticker step of three waits and one write costs one wake-up, and every
// frame still shows at the moment it would have, had each wait slept.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "frontend/core/frame_pacer.h"
#include "frontend/core/host_keys.h"
#include "frontend/core/run.h"
#include "platform/host.h"

class Presenter {
public:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
    static constexpr int64_t kForever = -1;   // for Sleep: until an event, however long

    virtual ~Presenter() = default;

    // Shows the adapter as it looks in 70 Hz frame `frame`, sending on only
    // what changed. Gives whether what is on show blinks (a cursor, a
    // blinking cell), so the pacer knows to come back at the next phase.
    virtual bool Present(int64_t frame) = 0;

    // Hands over the keys the host's input brought since the last look,
    // without waiting. May end the program (throws ProgramExit) for a signal
    // or a display that went away. True when the picture on show was lost
    // (a resize, a resume) and the next frame must be sent whole.
    virtual bool Poll(int64_t nowNs, std::vector<HostKey>& keys) = 0;

    // Sleeps up to `ns` nanoseconds (kForever: until an event), waking early
    // for host input, which the next Poll hands over.
    virtual void Sleep(int64_t ns) = 0;

    // The PC's speaker went on or off.
    virtual void Speaker(bool on, int64_t nowNs) = 0;

    // The front end's own keys (Alt+Enter or F11, F12). Key repeats of them
    // are dropped by the presenter.
    virtual void ToggleFullscreen() { }
    virtual void Screenshot(int64_t nowNs) { (void)nowNs; }

    // The next moment the presenter has something of its own to do at a Poll
    // (the end of a lone Escape's wait, of a notice), or kNever.
    virtual int64_t NextWake(int64_t nowNs)
    {
        (void)nowNs;
        return kNever;
    }

    // After a look in the middle of long output: the browser paints and
    // delivers input only between the program's turns.
    virtual void Yield() { }

    // A file the program wrote has taken its name (see Host::FilePlaced).
    virtual void FilePlaced(const std::string& name) { (void)name; }

    // A watched run's word on the issue's folder (issue_watch.h), called
    // between the program's turns: one line, escaped, shown where the front
    // end has room beside the PC's screen and never in it, until the next
    // call; empty: nothing to show any more.
    virtual void IssueNotice(const std::string& line) { (void)line; }
};

class RealTimeHost final : public Host {
public:
    explicit RealTimeHost(Presenter& presenter);

    // The host's clock: the monotonic clock since the host was made, or,
    // while the program runs ahead of it through its waits, the moment the
    // program has reached.
    int64_t NowNs() override;

    // Pause and the retrace waits: time moves on to the deadline; the host
    // sleeps only for what falls due before it. Once Ctrl+Break is pending
    // the program is on its way out: the wait returns at once so it reaches
    // its next output.
    void WaitUntil(int64_t deadlineNs) override;

    // GetKey with an empty buffer: sleeps until a key or Ctrl+Break arrives.
    void WaitForKey() override;

    // A look at the keyboard is a moment the program can tell apart: the
    // real clock catches up with the program's first, so it sees every key
    // typed by then.
    void KeyLook() override;

    // Called for every byte of a long copy: looks at the clock only now and then.
    void DuringOutput() override;

    void FilePlaced(const std::string& name) override { presenter_.FilePlaced(name); }

    // After the run: unless it was stopped (Ctrl+Break, a signal), the
    // program's last waits pass on the real clock, so the last screen stays
    // for its time, as it would have had every wait slept.
    void Finish();

    // Sends the screen as it is now, whatever the pacing says (the browser's
    // last screen before the page shows the end).
    void Flush();

    // The clock goes on from `nowNs`, a moment a virtual run reached before
    // this host took over (a jump to a page), so frame numbers, blink and
    // speaker times stay continuous.
    void ContinueClockFrom(int64_t nowNs);

private:
    void Input();
    void Output();
    bool SleepUntil(int64_t wakeNs);
    void CatchUp();
    int64_t NextWake(int64_t nowNs);
    int64_t RealNs() const;

    Presenter& presenter_;
    FramePacer pacer_;
    std::vector<HostKey> keys_;
    int64_t startNs_;
    int64_t aheadNs_ = 0;   // the moment the program has reached through its waits
    int64_t lastInputNs_ = -1;   // real clock of the last look at the host's input
    size_t spansSeen_ = 0;   // speaker spans that have sounded
    bool speakerOn_ = false;
    bool stopped_ = false;   // Ctrl+Break or a signal ends the run
    unsigned outputCalls_ = 0;
};

// Runs the program on a real-time host over `presenter`, the program's last
// waits included, and gives its exit. `start`, where given, runs the program
// on the host instead of RunOnHost (a run that begins elsewhere and hands over).
using RealTimeStart = ProgramExit (*)(RealTimeHost& host, ProgramFn program);
ProgramExit RunRealTime(Presenter& presenter, ProgramFn program, bool flush = false, RealTimeStart start = nullptr);
