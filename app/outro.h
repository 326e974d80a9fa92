// outro.h - the only regular way out of the program.
#pragma once

// ResetVideoMode, PlayOutro, Terminate(0). Called by the loop of screens when
// the reader presses Escape in the menu.
[[noreturn]] void LeaveProgram();

// On the blank screen a mode reset leaves: the national letters, the banner
// in row 1, and DAC entry 7 ramped from black back to its default grey.
void PlayOutro();
