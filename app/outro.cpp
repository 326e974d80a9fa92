// outro.cpp - the way out: the banner fades in and the program ends.
#include "app/outro.h"

#include "content/issue.h"
#include "effects/font.h"
#include "effects/video_mode.h"
#include "platform/adapter.h"
#include "platform/console.h"

void LeaveProgram()
{
    ResetVideoMode();
    PlayOutro();
    Terminate(0);
}

void PlayOutro()
{
    LoadNationalGlyphs();
    SetBackground(0);
    SetForeground(7);
    PutText(CurrentEdition().outroBanner);
    NewLine();
    // Colour 7 is shown through DAC entry 7: ramp it from black to the
    // default grey (42) in 43 steps of 20 ms, without waiting for retrace.
    for (uint8_t level = 0; level <= 42; ++level) {
        OutB(kPortDacWriteIndex, 7);
        OutB(kPortDacData, level);
        OutB(kPortDacData, level);
        OutB(kPortDacData, level);
        Pause(20);
    }
}
