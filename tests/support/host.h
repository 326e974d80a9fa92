// host.h - a virtual-clock host a test drives: keys handed to the program one
// at a time, and hooks at the moments the test looks at the machine.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "frontend/headless/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"

// Each time the program waits for a key with an empty buffer, `onWait` runs
// first (it may push a key itself); then the next step is taken: a key, or
// an idle step that lets the program go on without one (the menu runs one
// ticker step). Once a test has given steps, a look at an idle keyboard
// counts as such a wait too, and the run ends with kScriptEndStatus when the
// steps run out, like a script that has run out. Without steps, a wait no
// hook answers ends the run with kNoKeyWillCome.
class TestHost final : public VirtualClockHost {
public:
    struct Step {
        bool idle = false;
        KeyCode key{};
    };

    std::vector<Step> steps;   // kept whole, so taking a step frees nothing
    int stepsTaken = 0;
    bool ended = false;        // the steps ran out while the program waited

    std::function<void()> onWait;                  // at each wait, before the next step is taken
    std::function<void(int64_t waitNs)> onPause;   // at each wait on the clock, before it moves on
    std::function<void()> onOutput;                // at every console output call

    void Add(KeyCode key) { steps.push_back({false, key}); }
    void AddIdle() { steps.push_back({true, {}}); }

    void KeyLook(bool empty) override;
    void WaitForKey() override;
    void WaitUntil(int64_t deadlineNs) override;
    void DuringOutput() override;

private:
    void TakeStep();

    IdleLooks idle_;
};

inline constexpr KeyCode kUpKey{0, 72};
inline constexpr KeyCode kDownKey{0, 80};
inline constexpr KeyCode kEnterKey{13, 0x1C};
inline constexpr KeyCode kEscKey{27, 0x01};
