// realtime_host.cpp - the waits, the pacing and the keys of every live front end.
#include "frontend/core/realtime_host.h"

#include <algorithm>
#include <ctime>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

namespace {

int64_t MonotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// A look at the keyboard this soon after the last one finds nothing new
// that the next look would not find as well: the menu looks right after
// the ticker's step has been shown, which read the input a moment before.
constexpr int64_t kFreshInputNs = 1'000'000;

}   // namespace

RealTimeHost::RealTimeHost(Presenter& presenter) : presenter_(presenter), startNs_(MonotonicNs()) { }

int64_t RealTimeHost::RealNs() const { return MonotonicNs() - startNs_; }

int64_t RealTimeHost::NowNs() { return std::max(RealNs(), aheadNs_); }

// Hands the host's input to the PC: keys into the keyboard buffer, Ctrl+Break,
// and the front end's own keys to the presenter.
void RealTimeHost::Input()
{
    const int64_t now = NowNs();
    bool lost = false;
    try {
        lost = presenter_.Poll(now, keys_);
    } catch (const ProgramExit&) {
        stopped_ = true;
        throw;
    }
    if (lost) pacer_.Force();
    for (const HostKey& key : keys_) {
        switch (key.kind) {
        case HostKey::Key: PushKey(key.code); break;   // a full buffer loses the key, as on a PC
        case HostKey::Break:
            PressCtrlBreak();
            stopped_ = true;
            break;
        case HostKey::Fullscreen: presenter_.ToggleFullscreen(); break;
        case HostKey::Screenshot: presenter_.Screenshot(now); break;
        case HostKey::None: break;
        }
    }
    keys_.clear();
    lastInputNs_ = RealNs();
}

// Shows a frame when one is due and switches the speaker on or off; only
// called once the real clock has reached the program's.
void RealTimeHost::Output()
{
    const int64_t now = NowNs();
    if (const auto frame = pacer_.Due(now)) pacer_.Presented(*frame, presenter_.Present(*frame));
    const bool sounding = SpeakerSounding(now);
    if (sounding != speakerOn_) {
        speakerOn_ = sounding;
        presenter_.Speaker(sounding, now);
    }
    spansSeen_ = SpeakerSpans().size();
}

// The next moment something must be done: a frame (a change since the last
// one, a blink step), the speaker going on or off, the presenter's own.
int64_t RealTimeHost::NextWake(int64_t nowNs)
{
    int64_t wake = std::min(pacer_.NextWake(nowNs), presenter_.NextWake(nowNs));
    const std::vector<SpeakerSpan>& spans = SpeakerSpans();
    if (speakerOn_) {
        wake = std::min(wake, spans.back().offNs);
    } else if (spans.size() != spansSeen_) {
        wake = std::min(wake, spans.back().onNs);
    }
    return wake;
}

// Sleeps until the real clock reaches `wakeNs`, handing over input as it
// comes; a Ctrl+Break cuts it short. False when the moment had already come.
bool RealTimeHost::SleepUntil(int64_t wakeNs)
{
    bool slept = false;
    for (int64_t real = RealNs(); real < wakeNs && !BreakPending(); real = RealNs()) {
        presenter_.Sleep(wakeNs - real);
        Input();
        slept = true;
    }
    return slept;
}

// The real clock catches up with the program's. Nothing falls due on the
// way: every wait the program ran ahead through had nothing due before its
// deadline, and what the program did since happened at the moment it reached.
void RealTimeHost::CatchUp()
{
    if (!SleepUntil(aheadNs_) && RealNs() - lastInputNs_ >= kFreshInputNs) Input();
    if (!BreakPending()) Output();
}

void RealTimeHost::WaitUntil(int64_t deadlineNs)
{
    for (;;) {
        if (BreakPending()) return;
        const int64_t now = NowNs();
        if (now >= deadlineNs) return;
        const int64_t wake = std::max(NextWake(now), now);
        if (wake > deadlineNs) {
            // Nothing to show or sound before the deadline: run ahead to it.
            aheadNs_ = deadlineNs;
            return;
        }
        if (!SleepUntil(wake)) Input();
        if (BreakPending()) return;
        Output();
        aheadNs_ = std::max(aheadNs_, wake);
    }
}

// The program looks at the keyboard (and whatever it has written meanwhile
// is due on the screen): the real clock catches up first.
void RealTimeHost::KeyLook() { CatchUp(); }

void RealTimeHost::WaitForKey()
{
    CatchUp();
    for (;;) {
        if (BiosKeyAvailable() || BreakPending()) return;
        const int64_t wake = NextWake(NowNs());
        presenter_.Sleep(wake == Presenter::kNever ? Presenter::kForever : std::max<int64_t>(0, wake - RealNs()));
        Input();
        Output();
    }
}

void RealTimeHost::DuringOutput()
{
    constexpr unsigned kCallsBetweenLooks = 4096;
    if (++outputCalls_ % kCallsBetweenLooks != 0) return;
    if (RealNs() < aheadNs_) {
        CatchUp();
    } else if (NowNs() >= pacer_.NextFrameNs()) {
        Input();
        Output();
        presenter_.Yield();
    }
}

void RealTimeHost::Finish()
{
    if (!stopped_ && !BreakPending()) SleepUntil(aheadNs_);
}

void RealTimeHost::Flush()
{
    const int64_t frame = NowNs() / kFrameNs;
    pacer_.Presented(frame, presenter_.Present(frame));
}

void RealTimeHost::ContinueClockFrom(int64_t nowNs)
{
    startNs_ = MonotonicNs() - nowNs;
    aheadNs_ = std::max(aheadNs_, nowNs);
}

ProgramExit RunRealTime(Presenter& presenter, ProgramFn program, bool flush, RealTimeStart start)
{
    RealTimeHost host(presenter);
    ProgramExit end = start != nullptr ? start(host, program) : RunOnHost(host, program);
    try {
        host.Finish();
    } catch (const ProgramExit& exit) {
        end = exit;   // a signal during the last wait ends the run with its code
    }
    if (flush) host.Flush();
    return end;
}
