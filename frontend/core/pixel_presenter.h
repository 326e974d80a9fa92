// pixel_presenter.h - what the front ends that show the adapter as pixels
// (the window, the browser page) have in common.
//
// Each renders the frames the real-time host asks for (a ScreenRenderer: only
// the cells whose look changed are drawn again) and sends on the picture
// with the rectangles that changed, to its module or its page; sleeps in
// whole milliseconds, rounded up so a wait does not wake a little early and
// spin; drops the key repeats of its own keys (fullscreen, screenshot), so
// a held F11 does not flicker; and after the run prints what the program
// left for standard output. A front end derives from PixelPresenter and
// writes Show, Poll, Sleep and Speaker.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/core/realtime_host.h"
#include "frontend/core/render.h"

class PixelPresenter : public Presenter {
public:
    // Renders frame `frame`; where anything changed, hands the picture and
    // the changed rectangles to Show. Gives whether what is on show blinks.
    bool Present(int64_t frame) final;

protected:
    // The picture as it is now, of which `count` rectangles changed: four
    // ints each (x, y, width, height) at `rects`. Called by Present only
    // when something changed.
    virtual void Show(const Image& picture, const int* rects, int count, int64_t frame) = 0;

    // The picture presented last (for screenshots).
    const Image& Picture() const { return renderer_.Picture(); }

private:
    ScreenRenderer renderer_;
    std::vector<int> rects_;
};

// A sleep of `ns` nanoseconds in whole milliseconds, rounded up; -1 for
// Presenter::kForever (any negative).
int64_t SleepMs(int64_t ns);

// Adds `key` to `keys` unless it is a repeat of one of the front end's own
// keys (fullscreen, screenshot).
void AddHostKey(std::vector<HostKey>& keys, const HostKey& key, bool repeat);

// After the run, with the window or the page closed or done: what the
// program printed goes to standard output, flushed, and the reason it gave
// for a stop to standard error where `reasonToStderr`.
void PrintProgramEnd(const ProgramExit& end, bool reasonToStderr);
