// machine.cpp - power-on of the emulated PC.
#include "platform/machine.h"

#include <cstring>

#include "platform/adapter.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/speaker.h"
#include "platform/trace.h"

void PowerOn()
{
    // Power-on is no event of the program's: it is not traced.
    TraceListener* const listening = CurrentTraceListener();
    SetTraceListener(nullptr);
    // The adapter's change count goes on from where it was, and every cell
    // counts as written, so a front end that kept looks of the last run's
    // screen looks at all of them again.
    const uint64_t changes = vga.changes;
    vga = Adapter{};
    vga.changes = changes + 1;
    vga.cellWrites.fill(vga.changes);
    vga.blockWrites.fill(vga.changes);
    std::memset(biosDataArea, 0, sizeof biosDataArea);
    ResetKeyboard();
    ResetSpeaker();
    // The machine comes up the way DOS leaves it: mode 3 set by the BIOS.
    Regs r;
    r.ah = 0x00;
    r.al = 0x03;
    Int10(r);
    TextAttr = 0x07;
    StartAttr = 0x07;
    StartMode = 3;
    SetTraceListener(listening);
}
