// screens_test.cpp - the screens a key script leads to, each compared with
// its file in this folder in every character and attribute.
//
// One table: the script (run from the program's start, or from the menu),
// the moment it ends on, and the file that holds the screen then. It runs
// once for each edition of the issue: the Polish screens are the files of
// this folder, the English ones those of en/ (a folder per edition). After a
// deliberate change to a screen, write the files anew and read the diff:
//
//   VOX1_UPDATE_SCREENS=1 build/test/tests/screens/screens_tests
//
// Files no entry names any more are removed then; without the variable
// they fail the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "tests/support/checks.h"
#include "tests/support/golden.h"
#include "tests/support/run.h"

namespace {

struct Scripted {
    std::string golden;
    ProgramFn program;
    std::string script;   // the screen is its last snap; without one, the snapshot at atMs or the exit
    std::vector<int64_t> atMs = {};
    std::function<void(const HeadlessResult&)> alsoCheck = {};
};

// The screens of the edition chosen now; the folder is its own for all but
// the first.
std::vector<Scripted> Table()
{
    std::vector<Scripted> table = {
        // The logo screen drawn while the DAC is black, before the fade's first pass.
        {"intro-logo",
         RunMagazine,
         "Enter",
         {14},
         [](const HeadlessResult& r) {
             const Snapshot& dark = r.records.front();
             EXPECT_TRUE(std::all_of(dark.dac.begin(), dark.dac.end(), [](uint8_t v) { return v == 0; }));
             EXPECT_TRUE(FontIsScreenFont(dark));
             EXPECT_EQ(dark.cursorStart & 0x20, 0x20) << "cursor hidden";
         }},
        // The prompt typed over the ticker's row at the password wait.
        {"intro-prompt", RunMagazine, "snap Enter"},
        // The letters fallen and the credits over them, in their 1.5 s.
        {"intro-credits", RunMagazine, "Enter", {3500}},
        // The menu's full draw with entry 1 under the bar.
        {"menu",
         MenuAndPages,
         "snap",
         {},
         [](const HeadlessResult& r) { EXPECT_TRUE(GlyphsLoadedAndCursorHidden(Snaps(r).at(0))); }},
        {"menu-down", MenuAndPages, "Down snap"},
        {"menu-up-wraps", MenuAndPages, "Up snap"},
        // The banner the way out leaves on the screen.
        {"outro", RunMagazine, "Enter Esc", {}, [](const HeadlessResult& r) { EXPECT_EQ(r.records.front().why, "exit"); }},
    };
    // Every page of the issue, reached from the menu.
    for (int k = 1; k <= ArticleCount(); ++k) {
        for (int n = 1; n <= PageCount(CatalogueArticle(k)); ++n) {
            table.push_back({PageScreen(k, n),
                             MenuAndPages,
                             Repeat("Down snap", k - 1) + "Enter snap " + Repeat("Down snap", n - 1),
                             {},
                             [](const HeadlessResult& r) {
                                 const Snapshot page = Snaps(r).back();
                                 EXPECT_TRUE(GlyphsLoadedAndCursorHidden(page));
                                 EXPECT_EQ(page.textAttr, 0x4F);
                                 EXPECT_EQ(page.cursorRow, 25);   // nothing reached column 80 of row 25
                             }});
        }
    }
    if (&CurrentEdition() != &Editions().front()) {
        for (Scripted& entry : table) entry.golden = std::string(CurrentEdition().code) + "/" + entry.golden;
    }
    return table;
}

// Every entry of every edition's table.
std::vector<Scripted> AllTables()
{
    std::vector<Scripted> all;
    for (const Edition& edition : Editions()) {
        EXPECT_TRUE(ChooseEdition(edition.code));
        for (Scripted& entry : Table()) all.push_back(std::move(entry));
    }
    ChooseEdition(Editions().front().code);
    return all;
}

// Runs one entry's script and compares (or writes) its screen.
void RunEntry(const Scripted& entry)
{
    SCOPED_TRACE(entry.golden + ": " + entry.script);
    const HeadlessResult result = RunScript(entry.script, entry.program, entry.atMs);
    ASSERT_EQ(result.error, "");
    ASSERT_FALSE(result.records.empty());
    const std::vector<Snapshot> snaps = Snaps(result);
    const Snapshot& shown = snaps.empty() ? result.records.front() : snaps.back();
    ASSERT_NE(shown.why, "end") << "the script ran out before its screen";
    if (!entry.atMs.empty()) {
        ASSERT_EQ(shown.why, "time");
    }
    if (UpdatingScreens()) {
        std::string error;
        EXPECT_TRUE(WriteScreen(entry.golden, shown, error)) << error;
    } else {
        EXPECT_EQ(ScreenDifference(entry.golden, shown), "");
    }
    if (entry.alsoCheck) entry.alsoCheck(result);
}

TEST(Screens, EachScriptEndsOnTheScreenOfItsFile)
{
    for (const Edition& edition : Editions()) {
        ASSERT_TRUE(ChooseEdition(edition.code));
        for (const Scripted& entry : Table()) RunEntry(entry);
    }
    ChooseEdition(Editions().front().code);
}

// Each file belongs to one entry, and the folder holds no file the table
// does not name (a page the issue no longer has, say).
TEST(Screens, EveryFileBelongsToOneEntry)
{
    std::set<std::string> named;
    for (const Scripted& entry : AllTables()) EXPECT_TRUE(named.insert(entry.golden).second) << entry.golden << " twice";
    for (const std::string& file : ScreenFiles()) {
        if (named.count(file)) continue;
        if (UpdatingScreens()) {
            RemoveScreenFile(file);
        } else {
            ADD_FAILURE() << file << ".screen is in no entry of the table";
        }
    }
}

}   // namespace
