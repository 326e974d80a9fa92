// host.cpp - the host a test drives.
#include "tests/support/host.h"

#include "platform/machine.h"

void TestHost::KeyIdle()
{
    // With no steps given, an idle report passes without running onWait or ending the run.
    if (!steps.empty()) TakeStep();
}

void TestHost::WaitForKey()
{
    while (!KeyThere()) TakeStep();
}

void TestHost::TakeStep()
{
    if (onWait) onWait();
    if (KeyThere()) return;   // the hook typed
    if (static_cast<size_t>(stepsTaken) == steps.size()) {
        if (steps.empty()) throw ProgramExit{kNoKeyWillCome};
        ended = true;
        // EndScript must not return: the index below would lie past the last step.
        EndScript();
    }
    const Step step = steps[static_cast<size_t>(stepsTaken)];
    ++stepsTaken;
    if (!step.idle) PushKey(step.key);
}
