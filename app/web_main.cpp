// web_main.cpp - the vox1 program as the browser page starts it: no
// command line, the magazine on the page's canvas.
#include "app/program.h"
#include "frontend/web/web.h"

int main()
{
    return RunInBrowser(RunMagazine);
}
