// host.cpp - the host a test drives.
#include "tests/support/host.h"

#include "platform/machine.h"

namespace {

bool KeyThere() { return BiosKeyAvailable() || BreakPending(); }

}  // namespace

void TestHost::KeyLook(bool empty)
{
    const bool mayBeIdle = idle_.MayBeIdle();
    if (empty && mayBeIdle && !steps.empty()) TakeStep();
    idle_.Leaving(!empty || BiosKeyAvailable());
}

void TestHost::WaitForKey()
{
    while (!KeyThere()) TakeStep();
    idle_.Leaving(true);
}

void TestHost::WaitUntil(int64_t deadlineNs)
{
    idle_.Busy();
    if (onPause) onPause(deadlineNs - nowNs);
    VirtualClockHost::WaitUntil(deadlineNs);
}

void TestHost::DuringOutput()
{
    idle_.Busy();
    if (onOutput) onOutput();
}

void TestHost::TakeStep()
{
    if (onWait) onWait();
    if (KeyThere()) return;   // the hook typed
    if (static_cast<size_t>(stepsTaken) == steps.size()) {
        if (steps.empty()) throw ProgramExit{kNoKeyWillCome};
        ended = true;
        throw ProgramExit{kScriptEndStatus};
    }
    const Step step = steps[static_cast<size_t>(stepsTaken)];
    ++stepsTaken;
    if (!step.idle) PushKey(step.key);
}
