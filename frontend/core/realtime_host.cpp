// realtime_host.cpp - the shared wait loops of the terminal and the window.
#include "frontend/core/realtime_host.h"

#include <algorithm>
#include <ctime>

#include "platform/keyboard.h"

namespace {

int64_t MonotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

RealTimeHost::RealTimeHost() : startNs_(MonotonicNs()) {}

int64_t RealTimeHost::NowNs() { return MonotonicNs() - startNs_; }

void RealTimeHost::WaitUntil(int64_t deadlineNs)
{
    for (;;) {
        Service();
        if (BreakPending()) return;
        const int64_t now = NowNs();
        if (now >= deadlineNs) return;
        Sleep(std::max<int64_t>(0, std::min(deadlineNs, NextWake()) - now));
    }
}

void RealTimeHost::WaitForKey()
{
    for (;;) {
        Service();
        if (BiosKeyAvailable() || BreakPending()) return;
        const int64_t wake = NextWake();
        Sleep(wake == kNever ? kForever : std::max<int64_t>(0, wake - NowNs()));
    }
}
