/*
 * Feeds the current mode number from BIOS function 0Fh into function 00h.
 */
#include "effects/video_mode.h"

#include "platform/bios.h"

void ResetVideoMode()
{
    Regs r;
    r.ah = 0x0F;
    Int10(r);
    const uint8_t mode = r.al;
    r = Regs{};
    r.ah = 0x00;
    r.al = mode;
    Int10(r);
}
