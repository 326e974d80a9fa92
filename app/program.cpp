// program.cpp - start-up and the loop of screens.
//
// Each screen returns what comes next instead of calling it, so however long
// a reader pages back and forth between the menu and the articles, no call
// depth builds up: the menu gives back the article chosen (or 0 for the way
// out), the reader gives back when Escape is pressed on a page.
#include "app/program.h"

#include "app/intro.h"
#include "app/outro.h"
#include "effects/video_mode.h"
#include "menu/menu.h"
#include "menu/ticker.h"
#include "platform/console.h"
#include "reader/navigation.h"

void RunMagazine()
{
    ConsoleStart();
    currentTickerText = 1;
    RunIntro();
    ResetVideoMode();
    for (;;) {
        const int article = ShowMenu();
        if (article == 0) LeaveProgram();
        OpenArticle(article);
    }
}
