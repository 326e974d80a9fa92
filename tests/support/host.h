// host.h - the scripted host with keys a test hands out one at a time, and
// hooks at the moments the test looks at the machine.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "frontend/headless/scripted_host.h"
#include "platform/keyboard.h"

// Each time the program waits for a key with an empty buffer, and each time
// the console reports it idle, `onWait` runs first (it may push a key
// itself); then the next step is taken: a key, or an idle step that lets the
// program go on without one (the menu runs one ticker step). Once a test has
// given steps, the run ends with kScriptEndStatus when they run out, like a
// script that has run out; without steps, a wait no hook answers ends the
// run with kNoKeyWillCome. The clock and the onPause and onOutput hooks are
// the scripted host's.
class TestHost final : public ScriptedHost {
public:
    struct Step {
        bool idle = false;
        KeyCode key{};
    };

    std::vector<Step> steps;   // kept whole, so taking a step frees nothing
    int stepsTaken = 0;
    bool ended = false;   // the steps ran out while the program waited

    std::function<void()> onWait;   // at each wait, before the next step is taken

    void Add(KeyCode key) { steps.push_back({false, key}); }
    void AddIdle() { steps.push_back({true, {}}); }

    void KeyIdle() override;
    void WaitForKey() override;

private:
    void TakeStep();
};

inline constexpr KeyCode kUpKey{0, 72};
inline constexpr KeyCode kDownKey{0, 80};
inline constexpr KeyCode kEnterKey{13, 0x1C};
inline constexpr KeyCode kEscKey{27, 0x01};
