// host.h - what the emulated PC asks of the front end that shows it.
//
// The magazine runs on one thread and waits a lot: for a key, for a number
// of milliseconds, for the next vertical retrace. Each of those waits ends up
// here, so the front end can present frames and read the host's keyboard
// while the program sleeps. The headless front end runs a virtual clock and
// returns from every wait at once; the terminal and the window sleep on the
// real monotonic clock and wake for input and for each 70 Hz frame.
#pragma once

#include <cstdint>
#include <string>

class Host {
public:
    virtual ~Host() = default;

    // Nanoseconds since power-on. Called by every wait and by the retrace model.
    virtual int64_t NowNs() = 0;

    // Sleeps until NowNs() >= deadlineNs. Called by Pause and the retrace waits.
    // Front ends present frames and push host keys into the keyboard meanwhile.
    virtual void WaitUntil(int64_t deadlineNs) = 0;

    // Sleeps until the keyboard buffer holds a key or Ctrl+Break was pressed.
    // Called by GetKey when the buffer is empty.
    virtual void WaitForKey() = 0;

    // Called by every GetKey and KeyWaiting before it looks at the buffer.
    // A scripted host types the keys whose time has come here.
    virtual void KeyLook() { }

    // Called by the console when that look finds no key and the program has
    // been handed none since its last output or wait on the clock: the
    // program has nothing to do but wait for one. A scripted host takes a
    // snapshot, types its next key or ends the script here. Other hosts
    // have no use for it.
    virtual void KeyIdle() { }

    // Called now and then while the program writes to the screen without
    // waiting (the picture extraction copies 65,078 bytes this way), so frames
    // still show and Ctrl+Break still arrives.
    virtual void DuringOutput() { }

    // Called by the file layer once a file the program wrote has taken its
    // name, complete (the picture's copy, td.bmp): the browser offers it as
    // a download. `name` is the path as the program gave it.
    virtual void FilePlaced(const std::string& name) { (void)name; }
};

// The host every platform wait goes to. A null host (the default) runs a
// virtual clock with an empty keyboard, which is what unit tests want.
void SetHost(Host* host);
Host& CurrentHost();

// A host with a virtual clock: waits return at once, time jumps to the
// deadline. Nobody types on it, so a WaitForKey with an empty buffer could
// never return: it stops the program instead, with kNoKeyWillCome, a code no
// DOS program can exit with. Unit tests use it.
inline constexpr int kNoKeyWillCome = -1;

class VirtualClockHost : public Host {
public:
    int64_t NowNs() override { return nowNs; }
    void WaitUntil(int64_t deadlineNs) override;
    void WaitForKey() override;

    int64_t nowNs = 0;
};
