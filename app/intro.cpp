// intro.cpp - the first screen. (Being written; for now the program goes
// straight on to the menu.)
#include "app/intro.h"

void RunIntro() {}
