// frame_pacer.cpp - at most one frame per retrace period, and only a new one.
#include "frontend/core/frame_pacer.h"

#include <algorithm>

#include "platform/display.h"

// Decides from the clock, the adapter's change count and the blink phase whether a new frame is
// due. A host calls Due, presents the frame it returns, then calls Presented, which clears the
// dirty mark; NextWake tells it how long to sleep.
std::optional<int64_t> FramePacer::Due(int64_t nowNs)
{
    const int64_t frame = nowNs / kFrameNs;
    const bool blinkMoved = blinks_ && BlinkOn(frame) != blinkOn_;
    dirty_ = dirty_ || AdapterChanges() != shownChanges_ || blinkMoved;
    if (!dirty_) return std::nullopt;
    if (frame == lastFrame_) {
        nextFrameNs_ = (frame + 1) * kFrameNs;
        return std::nullopt;
    }
    // Taken before the host presents, so a change made after this still counts as new at the next
    // Due.
    shownChanges_ = AdapterChanges();
    return frame;
}

void FramePacer::Presented(int64_t frame, bool blinks)
{
    blinkOn_ = BlinkOn(frame);
    blinks_ = blinks;
    lastFrame_ = frame;
    nextFrameNs_ = (frame + 1) * kFrameNs;
    dirty_ = false;
}

int64_t FramePacer::NextWake(int64_t nowNs) const
{
    int64_t wake = kNever;
    if (dirty_ || AdapterChanges() != shownChanges_) wake = nextFrameNs_;
    if (blinks_) wake = std::min(wake, (nowNs / kFrameNs / kBlinkHalfFrames + 1) * kBlinkHalfFrames * kFrameNs);
    return wake;
}
