// machine.cpp - power-on of the emulated PC.
#include "platform/machine.h"

#include <cstring>

#include "platform/adapter.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/speaker.h"

void PowerOn()
{
    vga = Adapter{};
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
}
