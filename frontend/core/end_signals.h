// end_signals.h - SIGTERM, SIGINT, SIGHUP and SIGQUIT end a live front end,
// whatever it is doing.
//
// The handler only notes the signal and wakes the front end's wait (a byte
// into `wakeFd`); the host sees EndSignal() at its next look and ends the
// program through its usual way out, with 128 + the signal. A host can be
// stuck where it never looks: a terminal that stopped reading, an X server
// that stopped answering. So each signal also starts a one-second timer,
// and a second signal does not wait for it: when it fires, `restore` gives
// back what can be given back without blocking, the named temporaries of
// staged files are removed, and the process ends with 128 + the signal.
#pragma once

// Installs the handlers. `restore` is called only from a signal handler and
// must be async-signal-safe; null for nothing to restore.
void CatchEndSignals(int wakeFd, void (*restore)());
// The same for a run that never looks (headless: the virtual clock never
// sleeps, and a dump into a pipe nobody reads blocks in write): each end
// signal is the last resort at once, with nothing to restore.
void CatchEndSignalsAtOnce();
// Puts back the default actions and stops a pending timer.
void ReleaseEndSignals();
// The end signal received, or 0.
int EndSignal();

// Holds the one-second timer off for as long as it lives, for a step that
// must not be cut short once the run has ended (the window's settings being
// written): the timer goes on afterwards with the time it had left. A second
// signal still ends the process at once.
class EndTimerHeld {
public:
    EndTimerHeld();
    ~EndTimerHeld();
    EndTimerHeld(const EndTimerHeld&) = delete;
    EndTimerHeld& operator=(const EndTimerHeld&) = delete;

private:
    long leftUs_ = 0;   // what the timer had left, or 0 when it was not running
};
