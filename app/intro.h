// intro.h - the first screen: logo fade-in, password prompt, falling
// letters and credits.
#pragma once

void RunIntro();
