// video_mode.h - the mode reset every full-screen redraw begins with.
#pragma once

// Asks the video BIOS for the current mode and sets that same mode again.
// Callers rely on four effects: every cell a blank in attribute 7, the DAC at
// the adapter's defaults, the built-in font back in the character generator,
// the cursor at column 1, row 1, visible, in the mode's default shape.
// TextAttr is not touched. Called by the menu, every page and the way out.
void ResetVideoMode();
