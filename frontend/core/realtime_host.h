// realtime_host.h - the waits of a front end that runs on the real clock.
//
// The terminal and the window sleep in their own event wait (poll on the
// terminal, SDL's event queue) until the program's deadline, the next frame
// they have to present, or host input, whichever comes first. Each supplies
// the three steps below; the loops around them are the same for both.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/host.h"

class RealTimeHost : public Host {
public:
    RealTimeHost();

    // Nanoseconds on the monotonic clock since the host was made.
    int64_t NowNs() override;

    // Pause and the retrace waits. Once Ctrl+Break is pending the program is
    // on its way out: the wait returns at once so it reaches its next output.
    void WaitUntil(int64_t deadlineNs) final;

    // GetKey with an empty buffer: sleeps until a key or Ctrl+Break arrives.
    void WaitForKey() final;

protected:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
    static constexpr int64_t kForever = -1;   // for Sleep: until an event, however long

    // Reads host input, pushes keys, presents a frame when one is due.
    virtual void Service() = 0;
    // The next moment a frame must be presented, or kNever.
    virtual int64_t NextWake() = 0;
    // Sleeps up to ns nanoseconds (kForever: until an event), waking early
    // for host input, which it handles.
    virtual void Sleep(int64_t ns) = 0;

private:
    int64_t startNs_;
};
