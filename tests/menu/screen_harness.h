// screen_harness.h - what the menu and reader tests share: a host that
// hands the program one key at a time, and runs on it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "content/issue.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "tests/support/checks.h"
#include "tests/support/golden.h"
#include "tests/support/run.h"

namespace screens {

// A host that hands the program one key each time it waits with an empty
// buffer, and lets a test look at the machine at those moments. An Idle step
// lets the menu run one ticker step instead. It ends the run like a script
// that has run out.
class StepHost final : public VirtualClockHost {
public:
    struct Step {
        bool idle = false;
        KeyCode key{};
    };

    std::vector<Step> steps;   // kept whole, so taking a step frees nothing
    std::function<void()> onWait;   // at each wait, before the next step is taken
    int stepsTaken = 0;

    void Add(KeyCode key) { steps.push_back({false, key}); }
    void AddIdle() { steps.push_back({true, {}}); }

    bool ended = false;   // the steps ran out while the program waited

    void KeyLook(bool empty) override
    {
        const bool mayBeIdle = idle_.MayBeIdle();
        if (empty && mayBeIdle) TakeStep();
        idle_.Leaving(!empty || BiosKeyAvailable());
    }
    void WaitForKey() override
    {
        while (!BiosKeyAvailable()) TakeStep();
        idle_.Leaving(true);
    }
    void WaitUntil(int64_t deadlineNs) override
    {
        idle_.Busy();
        VirtualClockHost::WaitUntil(deadlineNs);
    }
    void DuringOutput() override { idle_.Busy(); }

private:
    void TakeStep()
    {
        if (onWait) onWait();
        if (static_cast<size_t>(stepsTaken) == steps.size()) {
            ended = true;
            throw ProgramExit{kScriptEndStatus};
        }
        const Step step = steps[static_cast<size_t>(stepsTaken)];
        ++stepsTaken;
        if (!step.idle) PushKey(step.key);
    }

    IdleLooks idle_;
};

inline constexpr KeyCode kUpKey{0, 72};
inline constexpr KeyCode kDownKey{0, 80};
inline constexpr KeyCode kEnterKey{13, 0x1C};
inline constexpr KeyCode kEscKey{27, 0x01};

// Runs `program` on `host` from power-on until it ends; gives the exit.
inline ProgramExit RunOn(StepHost& host, ProgramFn program = MenuAndPages)
{
    SetHost(&host);
    PowerOn();
    ProgramExit end;
    try {
        program();
    } catch (const ProgramExit& exit) {
        end = exit;
    }
    SetHost(nullptr);
    return end;
}

}  // namespace screens
