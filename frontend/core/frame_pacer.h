// frame_pacer.h - when a front end on the real clock shows the next frame.
//
// A monitor shows the adapter 70 times a second, but most of those frames
// are the same picture. A front end presents a frame only when the adapter
// changed since the last one (display.h's AdapterChanges), when the blink
// phase moved while something on screen blinks, or when it lost its picture
// (a resize, a resume); and never twice in one retrace period, so a program
// writing in a tight loop costs one frame per period. The pacer keeps that
// account; the terminal, the window and the browser present what it asks for
// and sleep until its next wake-up.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

class FramePacer {
public:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

    // The frame to present now, if one is due at `nowNs`. The caller presents
    // it and then calls Presented.
    std::optional<int64_t> Due(int64_t nowNs);

    // After presenting `frame`; `blinks` tells whether what is on show
    // changes with the blink phase.
    void Presented(int64_t frame, bool blinks);

    // The next frame is due whatever the adapter did (the picture was lost).
    void Force() { dirty_ = true; }

    // The next moment something is due: a frame for a change to the adapter
    // (at once, or held back to the next retrace period), or the next blink
    // step. kNever when nothing is. A moment before `nowNs` means now.
    int64_t NextWake(int64_t nowNs) const;

    // The earliest moment the next frame may be presented.
    int64_t NextFrameNs() const { return nextFrameNs_; }

private:
    uint64_t shownChanges_ = 0;
    int64_t lastFrame_ = -1;
    int64_t nextFrameNs_ = 0;
    bool blinkOn_ = true;
    bool blinks_ = false;
    bool dirty_ = true;
};
