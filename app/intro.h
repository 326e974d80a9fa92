// intro.h - the first screen: logo fade-in, password prompt, falling
// letters and credits.
#pragma once

void RunIntro();

// The five credit rows in rows 1-5 from column 1, in their colours, over
// whatever the screen shows: the intro writes them after the letters fell,
// the export draws them on a cleared screen and reads them back.
void ShowCredits();
