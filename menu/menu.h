// menu.h - the table of contents.
#pragma once

// Resets the mode, draws the whole menu with entry 1 highlighted and runs
// its key loop. Returns the article to open (Enter), or 0 when the reader
// pressed Escape and the program is to leave. Called by the loop of screens.
int ShowMenu();

// Makes entry k (1-15) the selected one and redraws what depends on it.
void DrawSelection(int k);
