// pixel_presenter.cpp - the window's and the browser's common presenter.
#include "frontend/core/pixel_presenter.h"

#include <cstdio>

// Flattens the changed rectangles into a reused buffer, four ints each, and calls Show only when
// there are any; the blink state is returned either way.
bool PixelPresenter::Present(int64_t frame)
{
    const std::vector<PixelRect>& changed = renderer_.Render(frame);
    if (!changed.empty()) {
        rects_.clear();
        for (const PixelRect& r : changed) rects_.insert(rects_.end(), {r.x, r.y, r.width, r.height});
        Show(renderer_.Picture(), rects_.data(), static_cast<int>(changed.size()), frame);
    }
    return renderer_.Blinks();
}

// 1 ns gives 1, 1,500,000 ns gives 2, and 0 stays 0.
int64_t SleepMs(int64_t ns) { return ns < 0 ? -1 : (ns + 999'999) / 1'000'000; }

void AddHostKey(std::vector<HostKey>& keys, const HostKey& key, bool repeat)
{
    // Repeats of other kinds still pass, as does the first press of an own key.
    const bool own = key.kind == HostKey::Fullscreen || key.kind == HostKey::Screenshot;
    if (!(own && repeat)) keys.push_back(key);
}

void PrintProgramEnd(const ProgramExit& end, bool reasonToStderr)
{
    std::fwrite(end.message.data(), 1, end.message.size(), stdout);
    std::fflush(stdout);
    if (reasonToStderr && !end.errorText.empty()) std::fputs(end.errorText.c_str(), stderr);
}
