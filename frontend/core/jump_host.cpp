// jump_host.cpp - the virtual run to a page, then the live host.
#include "frontend/core/jump_host.h"

#include <utility>

#include "platform/display.h"

JumpHost::JumpHost(Host& live, std::vector<KeyCode> keys, std::function<void(int64_t)> handOver)
    : host_(live), keys_(std::move(keys)), handOver_(std::move(handOver))
{ }

int64_t JumpHost::NowNs() { return live_ ? host_.NowNs() : nowNs_; }

void JumpHost::WaitUntil(int64_t deadlineNs)
{
    if (live_) {
        host_.WaitUntil(deadlineNs);
        return;
    }
    if (next_ == keys_.size() && !BiosKeyAvailable()) {
        // The last key is read and the program waits: the page is reached.
        HandOver();
        host_.WaitUntil(deadlineNs);
        return;
    }
    if (deadlineNs > nowNs_) nowNs_ = deadlineNs;
}

void JumpHost::WaitForKey()
{
    if (!live_) {
        if (BiosKeyAvailable() || BreakPending()) return;
        // A key typed at once after the one before: a frame later.
        if (nowNs_ <= offeredAtNs_) nowNs_ = offeredAtNs_ + kFrameNs;
        if (Offer()) return;
        if (next_ == keys_.size()) HandOver();
    }
    host_.WaitForKey();
}

void JumpHost::KeyLook()
{
    if (!live_ && !BiosKeyAvailable()) Offer();
    if (live_) host_.KeyLook();
}

void JumpHost::KeyIdle()
{
    if (live_) host_.KeyIdle();
}

void JumpHost::DuringOutput()
{
    if (live_) host_.DuringOutput();
}

bool JumpHost::Offer()
{
    if (next_ == keys_.size() || nowNs_ <= offeredAtNs_) return false;
    if (!PushKey(keys_[next_])) return false;
    ++next_;
    offeredAtNs_ = nowNs_;
    return true;
}

void JumpHost::HandOver()
{
    live_ = true;
    if (handOver_) handOver_(nowNs_);
}
