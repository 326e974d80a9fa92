// host.cpp - the current host, and the plain virtual clock.
#include "platform/host.h"

#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {

VirtualClockHost defaultHost;
Host* current = &defaultHost;

}   // namespace

// Passing null goes back to defaultHost, so current is never null and CurrentHost can dereference
// it unchecked.
void SetHost(Host* host) { current = host != nullptr ? host : &defaultHost; }
Host& CurrentHost() { return *current; }

void VirtualClockHost::WaitUntil(int64_t deadlineNs)
{
    // A deadline already past leaves the clock alone, so time never runs backwards.
    if (deadlineNs > nowNs) nowNs = deadlineNs;
}

void VirtualClockHost::WaitForKey()
{
    if (!BiosKeyAvailable() && !BreakPending()) {
        throw ProgramExit{kNoKeyWillCome};
    }
}
