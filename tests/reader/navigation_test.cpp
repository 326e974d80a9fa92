// navigation_test.cpp - which codes each page answers, and how pages turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/adapter.h"
#include "reader/navigation.h"
#include "tests/support/checks.h"
#include "tests/support/golden.h"
#include "tests/support/host.h"
#include "tests/support/run.h"

namespace {

// Checks which key codes a page reacts to and what each one shows. The first test feeds the
// keyboard buffer directly and calls the page wait alone. The others run the menu and pages with
// scripted keys and compare the screens with stored ones, so they depend on the order of the keys
// and on the menu starting at entry 1.
TEST(PageWait, ReturnsTheFirstAcceptedCodeAndDropsTheRest)
{
    struct Case {
        std::vector<KeyCode> keys;
        std::vector<uint8_t> accepted;
        uint8_t expected;
        int leftInBuffer;
    };
    // Codes are compared as plain numbers, so a capital letter can equal a scan code: in the
    // second row h (104) and p (112) are dropped, but P is 80, the same as Down. In the fourth, W
    // (87), Z (90) and the 0 go, 119 is taken, and z stays in the buffer.
    const Case cases[] = {
        // The 0 of an extended key is dropped; its scan code counts by itself.
        {{{0, 72}}, {27, 72, 80}, 72, 0},
        {{{'h', 0x23}, {'p', 0x19}, {'P', 0x19}}, {27, 80}, 80, 0},
        {{{0, 72}, {0, 80}, {27, 1}}, {27}, 27, 0},
        {{{'W', 0x11}, {'Z', 0x2C}, {0, 119}, {'z', 0x2C}}, {27, 119, 122}, 119, 1},
        {{{0, 0x4B}, {13, 0x1C}, {0, 122}}, {27, 119, 122}, 122, 0},
    };
    for (const Case& c : cases) {
        PowerOn();
        for (const KeyCode& key : c.keys) PushKey(key);
        uint8_t got = 0;
        // The codes are passed as a braced list, whose length is fixed when compiling, so each
        // size needs its own call.
        switch (c.accepted.size()) {
        case 1: got = WaitPageKey({c.accepted[0]}); break;
        case 2: got = WaitPageKey({c.accepted[0], c.accepted[1]}); break;
        default: got = WaitPageKey({c.accepted[0], c.accepted[1], c.accepted[2]}); break;
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(KeysBuffered(), c.leftInBuffer);
    }
}

// Keys a page should ignore, each with the code it delivers last.
struct Probe {
    const char* name;
    KeyCode key;
    // An extended key delivers 0 first and then this scan code; since no page accepts 0, only this
    // code decides whether the key is ignored.
    uint8_t code;
};
const Probe kProbes[] = {
    {"Up", {0, 72}, 72},       {"Down", {0, 80}, 80},     {"H", {'H', 0x23}, 72},       {"P", {'P', 0x19}, 80},
    {"h", {'h', 0x23}, 'h'},   {"p", {'p', 0x19}, 'p'},   {"W", {'W', 0x11}, 'W'},      {"Z", {'Z', 0x2C}, 'Z'},
    {"w", {'w', 0x11}, 119},   {"z", {'z', 0x2C}, 122},   {"Ctrl+Home", {0, 119}, 119}, {"Alt+3", {0, 122}, 122},
    {"Enter", {13, 0x1C}, 13}, {"Left", {0, 0x4B}, 0x4B}, {"x", {'x', 0x2D}, 'x'},
};

std::vector<uint8_t> Accepted(const Article& article, int n)
{
    const int m = PageCount(article);
    // The picture test comes first, so such a page has neither 72 nor 80 in its set, whatever the
    // page count.
    if (ArticlePage(article, n).offersPicture) return {27, 119, 122};
    if (m == 1) return {27};
    if (n == 1) return {27, 80};
    if (n == m) return {27, 72};
    return {27, 72, 80};
}

// For each article: every key a page does not accept leaves the screen
// untouched (nothing is drawn at all); Down (or P) turns to each next page,
// Up (or H) back to the first, and Escape shows the menu with entry 1.
TEST(PageTurning, EachPageAnswersOnlyItsOwnCodes)
{
    for (int k = 1; k <= ArticleCount(); ++k) {
        SCOPED_TRACE("article " + std::to_string(k));
        const Article& article = CatalogueArticle(k);
        const int m = PageCount(article);

        // Anything marks steps that are not compared, here the moves through the menu.
        enum What { Anything, Unchanged, ShowsPage, ShowsMenu };
        struct After {
            What what;
            int page;
            const char* key;
        };
        TestHost host;
        std::vector<After> expect;
        // Keys and expectations are added only together, so entry i of expect describes the screen
        // after key i + 1.
        const auto add = [&](KeyCode key, After after) {
            host.Add(key);
            expect.push_back(after);
        };
        // The menu starts at entry 1, so article k takes k - 1 presses of Down.
        for (int i = 1; i < k; ++i) add(kDownKey, {Anything, 0, "menu"});
        add(kEnterKey, {ShowsPage, 1, "Enter"});
        const auto probe = [&](int n) {
            const std::vector<uint8_t> accepted = Accepted(article, n);
            for (const Probe& p : kProbes) {
                if (std::find(accepted.begin(), accepted.end(), p.code) == accepted.end()) {
                    add(p.key, {Unchanged, n, p.name});
                }
            }
        };
        probe(1);
        for (int n = 2; n <= m; ++n) {
            // Even pages are reached with Down and odd ones with P, so both ways to send 80 are
            // tried in articles of three pages or more.
            add(n % 2 == 0 ? kDownKey : KeyCode{'P', 0x19}, {ShowsPage, n, "Down"});
            probe(n);
        }
        // Nothing is probed on the way back, as each page was probed going forward. With one page,
        // neither loop runs.
        for (int n = m - 1; n >= 1; --n) {
            add(n % 2 == 0 ? kUpKey : KeyCode{'H', 0x23}, {ShowsPage, n, "Up"});
        }
        add(kEscKey, {ShowsMenu, 0, "Esc"});

        uint64_t changesBefore = 0;
        size_t checked = 0;
        host.onWait = [&] {
            const int step = host.stepsTaken;
            // At step 0 no key has been taken yet, so there is only the starting count to record.
            if (step > 0) {
                const After& after = expect[static_cast<size_t>(step - 1)];
                SCOPED_TRACE(after.key);
                if (after.what == Unchanged) {
                    // Comparing the change counter, not the picture, also catches a page that
                    // redraws itself with the same contents.
                    EXPECT_EQ(vga.changes, changesBefore);
                }
                if (after.what == ShowsPage) {
                    EXPECT_EQ(ScreenDifference(PageScreen(k, after.page), CaptureScreen()), "");
                }
                if (after.what == ShowsMenu) {
                    EXPECT_EQ(ScreenDifference("menu", CaptureScreen(), [](int row) { return row != 24; }), "");
                }
                ++checked;
            }
            // Taken after every wait, so each ignored key is measured against the state just
            // before it.
            changesBefore = vga.changes;
        };
        RunOnPc(host, MenuAndPages);
        // Without this, a run that ended early would pass with its remaining steps unchecked.
        EXPECT_EQ(checked, expect.size());
    }
}

// Reopening an article starts at its first page again.
TEST(PageTurning, ReopeningStartsAtTheFirstPage)
{
    int k = 1;
    while (k <= ArticleCount() && PageCount(CatalogueArticle(k)) < 2) ++k;
    if (k > ArticleCount()) GTEST_SKIP() << "no article with two pages";
    const std::string open = Repeat("Down snap", k - 1) + "Enter snap ";
    // Opening makes k snaps, so index k - 1 is page 1, k is page 2 and k + 1 the menu; opening
    // again adds k more, 2k + 2 in all. For k = 3 that is 8, with page 2 at index 3.
    const auto snaps = Snaps(RunScript(open + "Down snap Esc snap " + open));
    ASSERT_EQ(snaps.size(), static_cast<size_t>(2 * k + 2));
    EXPECT_EQ(ScreenDifference(PageScreen(k, 2), snaps[static_cast<size_t>(k)]), "");
    EXPECT_EQ(ScreenDifference(PageScreen(k, 1), snaps.back()), "");
}

TEST(PageTurning, CtrlBreakDuringAPageWaitEndsWith255)
{
    // The snap comes before the break, so the article is already open and waiting when the break
    // arrives.
    const HeadlessResult result = RunScript("Enter snap Ctrl+Break");
    EXPECT_EQ(result.exitStatus, 255);
}

}   // namespace
