// end_signals.cpp - the end signals' handlers and their last resort.
#include "frontend/core/end_signals.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

#include "base/staged_file.h"

namespace {

// The first end signal is recorded, wakes the host and starts a one-shot timer. The timer or a
// second signal then ends the process from inside the handler, through EndNow. The handlers read
// these globals, so CatchEndSignals sets them before it installs anything.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
volatile sig_atomic_t received = 0;
bool atOnce = false;
int wake = -1;
void (*restoreFn)() = nullptr;

[[noreturn]] void EndNow()
{
    if (restoreFn != nullptr) restoreFn();
    RemoveStagedTemporaries();
    // _exit skips atexit handlers and stream flushing, which are unsafe in a signal handler. The
    // first signal sets the status: SIGINT, then SIGTERM, gives 128 + 2 = 130.
    _exit(128 + received);
}

void OnTimer(int) { EndNow(); }

void OnEndSignal(int sig)
{
    const int saved = errno;
    if (received != 0) EndNow();   // asked twice: no more waiting
    received = sig;
    if (atOnce) EndNow();
    if (wake >= 0) {
        const char byte = 0;
        (void)!write(wake, &byte, 1);
    }
    itimerval timer{};
    timer.it_value.tv_sec = 1;
    setitimer(ITIMER_REAL, &timer, nullptr);
    errno = saved;
}

void Install(int sig, void (*handler)(int))
{
    struct sigaction action { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // With all of these blocked, no handler interrupts another between testing and setting
    // `received`.
    for (int other : kEndSignals) sigaddset(&action.sa_mask, other);
    sigaddset(&action.sa_mask, SIGALRM);
    action.sa_flags = 0;   // no SA_RESTART: a signal cuts a blocked write or poll short
    sigaction(sig, &action, nullptr);
}

}   // namespace

void CatchEndSignals(int wakeFd, void (*restore)())
{
    received = 0;
    atOnce = false;
    wake = wakeFd;
    restoreFn = restore;
    Install(SIGALRM, OnTimer);
    for (int sig : kEndSignals) Install(sig, OnEndSignal);
}

void CatchEndSignalsAtOnce()
{
    CatchEndSignals(-1, nullptr);
    atOnce = true;
}

void ReleaseEndSignals()
{
    atOnce = false;
    for (int sig : kEndSignals) signal(sig, SIG_DFL);
    // The timer stops before SIGALRM loses its handler, because the default action would kill the
    // process.
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    signal(SIGALRM, SIG_DFL);
    wake = -1;
    restoreFn = nullptr;
}

int EndSignal() { return received; }
