// jump_host.h - a run that starts on the virtual clock and goes on live.
//
// Opening the magazine at a page means keying through the intro and the
// menu first. JumpHost does that as the headless front end does: every wait
// returns at once and the clock jumps to its deadline, and each time the
// program looks for a key and finds none, it gets the next of `keys`. Once
// the keys are used up and the program waits (for a key, or for time to
// pass: the menu's ticker), the live host takes over: `handOver` is told the virtual time reached (the live clock goes on
// from there, so frame numbers, blink and speaker times stay continuous),
// and every later call goes to `live`.
//
// A key is given only after the clock has moved since the last one, so a
// screen that reads "the last of the keys waiting" (the menu) sees them one
// at a time, as from a reader's hand.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"

class JumpHost final : public Host {
public:
    JumpHost(Host& live, std::vector<KeyCode> keys, std::function<void(int64_t nowNs)> handOver);

    int64_t NowNs() override;
    void WaitUntil(int64_t deadlineNs) override;
    void WaitForKey() override;
    void KeyLook() override;
    void KeyIdle() override;
    void DuringOutput() override;
    void FilePlaced(const std::string& name) override { host_.FilePlaced(name); }

private:
    // Gives the next key if the clock moved since the last. True when a
    // key went into the buffer.
    bool Offer();
    void HandOver();

    Host& host_;
    std::vector<KeyCode> keys_;
    std::function<void(int64_t)> handOver_;
    size_t next_ = 0;
    int64_t nowNs_ = 0;
    int64_t offeredAtNs_ = -1;
    bool live_ = false;
};
