// run.h - running the program, or a part of it, for a test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "content/issue.h"
#include "frontend/headless/headless.h"
#include "menu/menu.h"
#include "platform/console.h"
#include "platform/host.h"
#include "reader/navigation.h"

// The menu and the article pages, one after another, as the program runs
// them, without the intro and the outro; Escape in the menu ends the run
// with exit code 0.
inline void MenuAndPages()
{
    for (;;) {
        const int article = ShowMenu();
        if (article == 0) Terminate(0);
        OpenArticle(article);
    }
}

// How a run on a test's host ended.
struct RunEnd {
    bool exited = false;   // false: the function returned
    int code = 0;
    std::string message;   // standard output
    std::string stderrText;   // what was written to standard error, then the reason the program gave
    std::string errorText;   // the reason the program gave with its stop
};

// Powers the PC on with `host` as its host, starts the console, runs `body`
// and catches the program's end, capturing standard error.
RunEnd RunOnPc(Host& host, const std::function<void()>& body);

// A headless run of `program` with a key script, and snapshots at fixed
// virtual times if asked.
inline HeadlessResult RunScript(const std::string& script, ProgramFn program = MenuAndPages, std::vector<int64_t> snapAtMs = {})
{
    HeadlessOptions options;
    options.script = script;
    options.snapAtMs = std::move(snapAtMs);
    return RunHeadless(options, program);
}

// The records a script asked for with "snap", in order.
inline std::vector<Snapshot> Snaps(const HeadlessResult& result)
{
    std::vector<Snapshot> snaps;
    for (const Snapshot& s : result.records) {
        if (s.why == "snap") snaps.push_back(s);
    }
    return snaps;
}

// The article whose page offers the picture, 0 when none does.
inline int PictureArticle()
{
    for (int k = 1; k <= ArticleCount(); ++k) {
        const Article& a = CatalogueArticle(k);
        for (int n = 1; n <= PageCount(a); ++n) {
            if (ArticlePage(a, n).offersPicture) return k;
        }
    }
    return 0;
}

// `token` `times` times, each followed by a blank.
inline std::string Repeat(const std::string& token, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += token + " ";
    return out;
}
