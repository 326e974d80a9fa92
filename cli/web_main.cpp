// web_main.cpp - the vox1 program as the browser page starts it: the
// magazine on the page's canvas. The page's only argument is the edition it
// was opened in, "--lang en" (frontend/web/edition.js); anything else reads
// the Polish issue.
#include <string_view>

#include "app/program.h"
#include "content/issue.h"
#include "frontend/web/web.h"

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--lang") ChooseEdition(argv[2]);
    return RunInBrowser(RunMagazine);
}
