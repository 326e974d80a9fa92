// Where the reader is, read off the screen, and the jump to a page's address.
#include <gtest/gtest.h>

#include "app/program.h"
#include "content/issue.h"
#include "content/picture_block.h"
#include "frontend/core/jump_host.h"
#include "frontend/core/reading_place.h"
#include "frontend/core/run.h"
#include "tests/support/run.h"

namespace {

// The magazine keyed to `address` on the virtual clock; the live host is a
// virtual clock with no keys, so the run stops at the first look after the jump.
struct Jump {
    ReadingPlace place;
    Snapshot screen;
    int64_t handedOverAtNs = -1;
    int64_t liveClockNs = 0;
};

// The live host: a virtual clock whose first look for a key ends the run
// (the menu looks without waiting, and would run its ticker for ever).
struct StopAtFirstLook final : VirtualClockHost {
    void KeyLook() override
    {
        if (!BiosKeyAvailable()) throw ProgramExit{kNoKeyWillCome};
    }
};

// The live host for a run that stops once the intro shows its credits.
struct StopAtTheCredits final : VirtualClockHost {
    void WaitUntil(int64_t deadlineNs) override
    {
        if (ReadPlace().kind == ReadingPlace::Credits) throw ProgramExit{kNoKeyWillCome};
        VirtualClockHost::WaitUntil(deadlineNs);
    }
};

template <class Live = StopAtFirstLook> Jump JumpTo(std::vector<KeyCode> keys)
{
    Live live;
    Jump jump;
    JumpHost host(live, std::move(keys), [&](int64_t nowNs) {
        jump.handedOverAtNs = nowNs;
        live.nowNs = nowNs;
    });
    const ProgramExit end = RunOnHost(host, RunMagazine);
    EXPECT_EQ(end.code, kNoKeyWillCome);
    jump.place = ReadPlace();
    jump.screen = CaptureScreen();
    jump.liveClockNs = live.nowNs;
    return jump;
}

// The keys a reader presses to reach k/n: each once the screen before has
// settled (a snap waits for that), and in the menu a pause between them,
// since it reads only the last of the keys waiting.
std::string ScriptTo(int k, int n)
{
    return "Enter snap " + Repeat("Down wait:300", k - 1) + "Enter snap " + Repeat("Down snap", n - 1);
}

TEST(PageAddress, FragmentsThatNameAPage)
{
    struct Case {
        const char* fragment;
        std::optional<PageAddress> address;
    };
    const int lastOf14 = PageCount(CatalogueArticle(14));
    const std::string last = "14/" + std::to_string(lastOf14), beyond = "14/" + std::to_string(lastOf14 + 1);
    const Case cases[] = {
        {"1/1", PageAddress{1, 1}},
        {"14/3", PageAddress{14, 3}},
        {"15/1", PageAddress{15, 1}},
        {last.c_str(), PageAddress{14, lastOf14}},
        {beyond.c_str(), std::nullopt},
        {"99", std::nullopt},
        {"3/9", std::nullopt},
        {"x", std::nullopt},
        {"", std::nullopt},
        {"16/1", std::nullopt},
        {"0/1", std::nullopt},
        {"1/0", std::nullopt},
        {"01/1", std::nullopt},
        {"1/+1", std::nullopt},
        {"-1/1", std::nullopt},
        {"1/1/1", std::nullopt},
        {"1/", std::nullopt},
        {"/1", std::nullopt},
        {"1 /1", std::nullopt},
        {"100000000000/1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParsePageFragment(c.fragment), c.address) << c.fragment;
}

// Every page reached by the jump is the screen a reader keys their way to,
// is recognised as itself, and its address names it again.
TEST(PageAddress, EveryPageJumpedToIsThePageKeyedTo)
{
    for (int k = 1; k <= ArticleCount(); ++k) {
        const int m = PageCount(CatalogueArticle(k));
        for (int n = 1; n <= m; ++n) {
            const Jump jump = JumpTo(KeysToPage({k, n}));
            std::vector<Snapshot> keyed = Snaps(RunScript(ScriptTo(k, n), RunMagazine));
            ASSERT_EQ(keyed.size(), static_cast<size_t>(n + 1));
            keyed.erase(keyed.begin(), keyed.end() - 1);
            EXPECT_EQ(jump.screen.rows, keyed[0].rows) << k << "/" << n;
            EXPECT_EQ(jump.screen.codes, keyed[0].codes) << k << "/" << n;
            EXPECT_EQ(jump.screen.attrs, keyed[0].attrs) << k << "/" << n;
            EXPECT_EQ(jump.screen.dac, keyed[0].dac) << k << "/" << n;
            EXPECT_EQ(jump.screen.font, keyed[0].font) << k << "/" << n;
            EXPECT_EQ(jump.place, (ReadingPlace{ReadingPlace::Page, k, n, m})) << k << "/" << n;
            EXPECT_EQ(ParsePageFragment(PlaceFragment(jump.place)), (PageAddress{k, n}));
            EXPECT_GT(jump.handedOverAtNs, 0);
            EXPECT_GE(jump.liveClockNs, jump.handedOverAtNs);
        }
    }
}

TEST(ReadingPlace, MenuAndPrompt)
{
    const KeyCode enter = *PcKeyFor(PcKey::Enter), down = *PcKeyFor(PcKey::Down), up = *PcKeyFor(PcKey::Up);
    EXPECT_EQ(JumpTo({}).place.kind, ReadingPlace::Prompt);
    EXPECT_EQ(JumpTo({enter}).place, (ReadingPlace{ReadingPlace::Menu, 1, 0, 0}));
    EXPECT_EQ(JumpTo({enter, down, down}).place, (ReadingPlace{ReadingPlace::Menu, 3, 0, 0}));
    EXPECT_EQ(JumpTo({enter, up}).place, (ReadingPlace{ReadingPlace::Menu, 15, 0, 0}));
    EXPECT_EQ(PlaceFragment({ReadingPlace::Menu, 3, 0, 0}), "");
}

bool HasBoxOrBlock(const std::string& text)
{
    // U+2500-U+25FF are E2 94 80 to E2 97 BF in UTF-8.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const auto a = static_cast<uint8_t>(text[i]), b = static_cast<uint8_t>(text[i + 1]);
        if (a == 0xE2 && b >= 0x94 && b <= 0x97) return true;
    }
    return false;
}

TEST(ReaderText, ReadsLikeAReader)
{
    const KeyCode enter = *PcKeyFor(PcKey::Enter), down = *PcKeyFor(PcKey::Down);
    EXPECT_EQ(ReaderText(JumpTo({}).place), "Podaj Hasło do zina:");

    const std::string menu = ReaderText(JumpTo({enter, down}).place);
    EXPECT_NE(menu.find("spis treści zina"), std::string::npos) << menu;
    EXPECT_NE(menu.find("2 z 15: " + ArticleTitle(2) + ". Autor: "), std::string::npos) << menu;
    EXPECT_EQ(ArticleTitle(2), "Redakcja ma głos");
    // Nothing of the ticker, which runs on the same screen.
    EXPECT_EQ(menu.find("Witajcie w pierwszym"), std::string::npos) << menu;

    for (const auto& [k, n] : {std::pair{1, 1}, std::pair{14, 3}, std::pair{PictureArticle(), 1}, std::pair{7, 5}}) {
        const Jump jump = JumpTo(KeysToPage({k, n}));
        const std::string page = ReaderText(jump.place);
        EXPECT_FALSE(HasBoxOrBlock(page)) << page;
        const std::string status = "\nstrona " + std::to_string(n) + " z " + std::to_string(jump.place.pages);
        EXPECT_TRUE(page.ends_with(status)) << page;
        EXPECT_EQ(page.find("STRONA"), std::string::npos) << page;
    }
    EXPECT_NE(ReaderText(JumpTo(KeysToPage({14, 3})).place).find("To nie były przypadkowe śmieci. To był tekst."),
              std::string::npos);
    // The first page's heading is mostly box lines: the words stay, one blank apart.
    EXPECT_EQ(ReaderText(JumpTo(KeysToPage({1, 1})).place).substr(0, 47), "VOX #1 polski zin dyskowy '96 witamy na pokład");
}

// The credits once, their rows alone: the letters that fell under them are
// scrambled words.
TEST(ReaderText, TheCreditsWithoutTheFallenLetters)
{
    const Jump credits = JumpTo<StopAtTheCredits>({*PcKeyFor(PcKey::Enter)});
    ASSERT_EQ(credits.place, (ReadingPlace{ReadingPlace::Credits, 0, 0, 0}));
    EXPECT_EQ(ReaderText(credits.place),
              "VOX #1 v1.01 PL, intro by Gacek\n"
              "PASSWORD CHECKING by Kabel & Ryś ( Disabled by Lutek )\n"
              "LOGO & POLISH LETTERS by Farba\n"
              "TEXT FADE OUT by Mak\n"
              "SCROOL TEXT by Ryś & Kabel\n");
    // The fallen letters are there, in the bottom rows.
    EXPECT_NE(credits.screen.rows[24].find_first_not_of(' '), std::string::npos) << credits.screen.rows[24];
    // No other screen is taken for the credits.
    EXPECT_NE(JumpTo({}).place.kind, ReadingPlace::Credits);
    EXPECT_NE(JumpTo({*PcKeyFor(PcKey::Enter)}).place.kind, ReadingPlace::Credits);
}

TEST(ReaderText, ThePictureNamedAndSaidInWords)
{
    std::vector<KeyCode> keys = KeysToPage({PictureArticle(), CurrentEdition().picturePage});
    keys.push_back(*PcCharKey('w'));
    OverridePictureSource(VOX1_PROGRAM);   // the program carries the picture; this test does not
    const Jump picture = JumpTo(keys);
    OverridePictureSource("");
    ASSERT_EQ(picture.place.kind, ReadingPlace::Picture);
    const std::string text = ReaderText(picture.place);
    EXPECT_TRUE(text.starts_with("Obrazek numeru. Chromowane litery VOX 1 ")) << text;
    EXPECT_TRUE(text.ends_with(" FARBA'96.")) << text;

    // An issue that does not say what its picture shows only names it.
    const std::span<const Edition> compiled = Editions();
    Edition plain = compiled[0];
    plain.pictureDescription = {};
    UseIssue(std::span(&plain, 1), nullptr, nullptr);
    EXPECT_EQ(ReaderText(picture.place), "Obrazek numeru.");
    UseIssue(compiled, nullptr, nullptr);
}

}   // namespace
