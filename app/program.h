// program.h - the program's spine: start-up and the loop of screens.
#pragma once

// The whole program: the console starts, the intro runs once, the mode is
// reset, then the menu and the article pages follow one another until the
// reader leaves through the outro. Ends by throwing ProgramExit.
void RunMagazine();
