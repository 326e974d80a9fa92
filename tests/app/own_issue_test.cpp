// vox1 --issue DIR, run as a process: a copy of the project's own content/
// reads as the compiled issue does, dump for dump, in both editions; a
// broken folder gives its faults and status 65; --check sums up a sound one.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "content/issue.h"
#include "base/exit_status.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, not as an error, so two equal texts prove
// something only when the runs are known to have written them.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The status is that of the last command in run.sh, or -1 when the shell did not exit normally.
struct Outcome {
    int status;
    std::string out, err;
};

class OwnIssue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side apart. Tests within one
        // process share the name, so leftovers are cleared here as well as in TearDown.
        dir = fs::temp_directory_path() / ("vox1-own-issue-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(VOX1_SOURCE_DIR "/content", dir / "issue", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The arguments are pasted into a shell script as they stand, so a key script with spaces
    // needs its own single quotes. The script changes into dir first: relative names such as issue
    // or own.jsonl resolve there, and each run overwrites the last one's out.txt and err.txt.
    Outcome Run(const std::string& args)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // run.sh before bash reads it.
        std::ofstream(dir / "run.sh") << "cd '" + dir.string() + "' && '" VOX1_PROGRAM "' " + args
                + " >out.txt 2>err.txt </dev/null\n";
        const int raw = std::system(("bash '" + (dir / "run.sh").string() + "'").c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir / "out.txt"), Slurp(dir / "err.txt")};
    }

    fs::path dir;
};

// Each copy ends in a space so that the next token can follow directly; an n of 0 gives an empty
// string, as the first menu entry needs.
std::string Repeat(const std::string& token, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += token + " ";
    return out;
}

// Past the intro, then every page of every article and the picture, and out.
std::string EveryPageScript()
{
    std::string keys = "Enter wait:3000 snap ";
    for (int k = 1; k <= ArticleCount(); ++k) {
        // Entry k is reached by k - 1 Downs, so article 3 takes two. The count starts from the
        // first entry each time, which relies on the menu standing there again after the Esc that
        // ends each round.
        keys += Repeat("Down wait:150", k - 1) + "Enter wait:150 snap ";
        const Article& article = CatalogueArticle(k);
        for (int n = 1; n <= PageCount(article); ++n) {
            if (n > 1) keys += "Down wait:150 snap ";
            // The second snap is of the page again after the picture is left, so a page that comes
            // back wrong shows in the dump too.
            if (ArticlePage(article, n).offersPicture) keys += "w wait:500 snap Enter wait:150 snap ";
        }
        keys += "Esc wait:150 ";
    }
    return keys + "Esc wait:150";
}

TEST_F(OwnIssue, ACopyOfTheContentRunsAsTheCompiledIssue)
{
    const std::string keys = "--headless --keys '" + EveryPageScript() + "'";
    for (const std::string lang : {"pl", "en"}) {
        const Outcome compiled = Run(keys + " --lang " + lang + " --dump compiled.jsonl");
        const Outcome own = Run(keys + " --lang " + lang + " --issue issue --dump own.jsonl");
        EXPECT_EQ(compiled.status, 0) << compiled.err;
        EXPECT_EQ(own.status, 0) << own.err;
        const std::string a = Slurp(dir / "compiled.jsonl"), b = Slurp(dir / "own.jsonl");
        // Two empty or equally short dumps would also compare equal; the size shows that the
        // script really went through the pages.
        EXPECT_GT(a.size(), 1000000u) << "every page was snapped";
        // Comparing inside EXPECT_TRUE keeps a failure from printing both dumps, each over a
        // megabyte.
        EXPECT_TRUE(a == b) << "the dumps differ in the " << lang << " edition";
    }
}

TEST_F(OwnIssue, CheckSumsUpASoundIssue)
{
    const Outcome run = Run("--issue issue --check");
    EXPECT_EQ(run.status, 0) << run.err;
    // The counts come from the project's content/, so adding an article, a page or an edition
    // there changes this line.
    EXPECT_EQ(run.out, "vox1: issue: a sound issue: 15 articles, 41 pages, 2 editions (pl, en), the program's own picture, "
                       "its own fonts\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(OwnIssue, WithoutFontsTheProgramsOwnStand)
{
    fs::remove_all(dir / "issue" / "fonts");
    const Outcome run = Run("--issue issue --headless --keys 'Enter wait:3000 snap Esc wait:150 Esc' --dump own.jsonl");
    EXPECT_EQ(run.status, 0) << run.err;
    const Outcome compiled = Run("--headless --keys 'Enter wait:3000 snap Esc wait:150 Esc' --dump compiled.jsonl");
    EXPECT_EQ(Slurp(dir / "own.jsonl"), Slurp(dir / "compiled.jsonl"));
}

// The starter issue passes the check as written and shows its menu of three
// entries and its pages; a second --new-issue into it writes nothing.
TEST_F(OwnIssue, ANewIssueChecksAndShows)
{
    const Outcome made = Run("--new-issue starter");
    ASSERT_EQ(made.status, 0) << made.err;
    const Outcome check = Run("--issue starter --check");
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, "vox1: starter: a sound issue: 3 articles, 4 pages, 1 edition (en), the program's own picture, "
                         "the program's fonts\n");
    // Five snaps: the menu, the menu after Up has gone round from the first entry to the third,
    // that entry's single page, then the first article's pages 1 and 2. After Esc a bare Enter
    // opens the first article, so the menu is back at its top.
    const Outcome shown = Run("--issue starter --headless --screenshots shots --dump run.jsonl --keys "
                              "'Enter wait:3000 snap Up wait:150 snap Enter wait:150 snap Esc wait:150 "
                              "Enter wait:150 snap Down snap Esc wait:150 Esc wait:150'");
    EXPECT_EQ(shown.status, 0) << shown.err;
    for (const char* shot : {"0001.png", "0002.png", "0003.png", "0004.png", "0005.png"})
        EXPECT_TRUE(fs::exists(dir / "shots" / shot)) << shot;
    const std::string dump = Slurp(dir / "run.jsonl");
    EXPECT_NE(dump.find("Letters to the editor"), std::string::npos);   // the menu's third entry
    EXPECT_NE(dump.find(" PAGE: 1/1"), std::string::npos);   // its one page
    EXPECT_NE(dump.find(" PAGE: 2/2"), std::string::npos);   // the first article's second page

    const std::string before = Slurp(dir / "starter" / "menu.txt");
    std::ofstream(dir / "starter" / "menu.txt") << "edited";
    const Outcome again = Run("--new-issue starter");
    EXPECT_EQ(again.status, kExitUsage);
    EXPECT_EQ(again.err, "vox1: --new-issue: 'starter' exists and is not an empty folder; nothing was written\n");
    EXPECT_EQ(Slurp(dir / "starter" / "menu.txt"), "edited");
    // Had the starter's menu.txt read "edited" from the beginning, the comparison above could not
    // tell a kept file from one written anew.
    EXPECT_NE(before, "edited");
}

// picture.bmp in the folder is the issue's picture: w shows it; one of the
// wrong size or kind is a fault that names it.
TEST_F(OwnIssue, ItsOwnPictureIsShownAndABadOneNamed)
{
    std::string picture = Slurp(VOX1_PROGRAM);
    // The program's file ends with the picture as a whole BMP: 54 bytes of headers, 256 palette
    // entries of 4 bytes and 320 x 200 pixels of one byte, 54 + 1024 + 64000 = 65078.
    picture = picture.substr(picture.size() - 65078);
    // Pixels start at 54 + 1024 = 1078, and a BMP stores its lowest row first, so these 16000
    // bytes are the lowest 50 rows.
    for (size_t i = 1078; i < 1078 + 320 * 50; ++i) picture[i] = 1;   // its bottom rows in colour 1
    std::ofstream(dir / "issue" / "picture.bmp", std::ios::binary) << picture;
    const Outcome check = Run("--issue issue --check");
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("its own picture"), std::string::npos) << check.out;
    // Twelve Downs from the first entry reach article 13, which has the picture page.
    const std::string keys = "--headless --keys 'Enter wait:3000 snap " + Repeat("Down wait:150", 12)
        + "Enter wait:150 w wait:800 snap Enter wait:150 Esc wait:150 Esc wait:150'";
    EXPECT_EQ(Run("--issue issue " + keys + " --dump own.jsonl").status, 0);
    EXPECT_EQ(Run(keys + " --dump compiled.jsonl").status, 0);
    EXPECT_NE(Slurp(dir / "own.jsonl"), Slurp(dir / "compiled.jsonl"));

    std::ofstream(dir / "issue" / "picture.bmp", std::ios::binary) << picture.substr(0, 1000);
    const Outcome bad = Run("--issue issue --check");
    EXPECT_EQ(bad.status, kExitBadContent);
    EXPECT_EQ(bad.err, "issue/picture.bmp: it is 1000 bytes long; the picture is a BMP of 320x200 pixels, 8 bits, 256 "
                       "colours (65078 bytes, as td.bmp)\n");
}

// A true-colour picture.png is reduced to 256 colours: w shows it, z saves
// it as td.bmp in the picture's layout; with picture.bmp beside it, a fault.
TEST_F(OwnIssue, ATrueColourPngIsThePicture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 320;
    image.height = 200;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(320 * 200 * 3);
    // A row is 960 bytes, so i / 960 is the row number. Along row 0 the red byte steps by 21
    // modulo 256 and takes all 256 values; the xor in row 1 gives further colours, so the image
    // has more than 256 and must be reduced.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7) ^ (i / 960));
    const std::string png = (dir / "issue" / "picture.png").string();
    ASSERT_TRUE(png_image_write_to_file(&image, png.c_str(), 0, pixels.data(), 0, nullptr));
    const Outcome check = Run("--issue issue --check");
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("its own picture"), std::string::npos) << check.out;
    const std::string keys = "--headless --keys 'Enter wait:3000 snap " + Repeat("Down wait:150", 12)
        + "Enter wait:150 w wait:800 snap Enter wait:150 z wait:500 Esc wait:150 Esc wait:150'";
    EXPECT_EQ(Run("--issue issue " + keys + " --dump own.jsonl").status, 0);
    EXPECT_EQ(Run(keys + " --dump compiled.jsonl").status, 0);
    EXPECT_NE(Slurp(dir / "own.jsonl"), Slurp(dir / "compiled.jsonl"));
    const std::string saved = Slurp(dir / "td.bmp");
    // The asserted length keeps the reads at fixed offsets below within the string.
    ASSERT_EQ(saved.size(), 65078u);
    EXPECT_EQ(saved.substr(0, 2), "BM");
    EXPECT_EQ(saved[28], 8);   // bits per pixel

    // The saved file is a valid picture by itself, which leaves the presence of both as the fault
    // to report.
    std::ofstream(dir / "issue" / "picture.bmp", std::ios::binary) << saved;
    const Outcome both = Run("--issue issue --check");
    EXPECT_EQ(both.status, kExitBadContent);
    EXPECT_EQ(both.err, "issue/picture.png: an issue has one picture, and issue/picture.bmp is there too; remove one of the two\n");
}

// An issue may have no picture page: w and z then do nothing anywhere.
TEST_F(OwnIssue, NoPicturePageIsAllowed)
{
    for (const char* file : {"articles/13.txt", "en/articles/13.txt"}) {
        std::string text = Slurp(dir / "issue" / file);
        // The 12 is the length of "picture: yes". If the text were not found, replace would throw
        // and fail the test. Both editions are changed alike.
        text.replace(text.find("picture: yes"), 12, "picture: no");
        std::ofstream(dir / "issue" / file, std::ios::binary) << text;
    }
    const Outcome check = Run("--issue issue --check");
    EXPECT_EQ(check.status, 0) << check.err;
    auto keys = [](const std::string& pictureKeys) {
        return "--issue issue --headless --keys 'Enter wait:3000 " + Repeat("Down wait:150", 12) + "Enter wait:150 " + pictureKeys
            + "wait:800 snap Esc wait:150 Esc wait:150'";
    };
    // Both scripts wait 500 and then 800 before the snap, so the two runs differ by the keys w and
    // z alone and their dumps can be compared whole.
    EXPECT_EQ(Run(keys("w wait:500 z ") + " --dump keys.jsonl").status, 0);
    EXPECT_EQ(Run(keys("wait:500 ") + " --dump none.jsonl").status, 0);
    EXPECT_EQ(Slurp(dir / "keys.jsonl"), Slurp(dir / "none.jsonl"));
    EXPECT_FALSE(fs::exists(dir / "td.bmp"));
}

TEST_F(OwnIssue, ALangTheIssueLacksIsRefused)
{
    fs::remove_all(dir / "issue" / "en");
    const Outcome run = Run("--issue issue --lang en --headless --keys Esc");
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_EQ(run.err, "vox1: --lang is pl for the issue in 'issue', not 'en'\n");
}

// --web: only with an issue, never into it, never from a broken one; each
// a line and nothing written. (The folder it writes, in a browser: tests/web.)
TEST_F(OwnIssue, WebRefusesWhatItCannotWrite)
{
    const Outcome alone = Run("--web site");
    EXPECT_EQ(alone.status, kExitUsage);
    EXPECT_EQ(alone.err, "vox1: --web needs --issue DIR: the issue it carries\n");
    const Outcome inside = Run("--issue issue --web issue/site");
    EXPECT_EQ(inside.status, kExitUsage);
    EXPECT_EQ(inside.err, "vox1: --web writes nothing into the issue's folder 'issue'; give a folder outside it\n");
    EXPECT_FALSE(fs::exists(dir / "issue" / "site"));
    // This spoils the issue for good, so it comes after the cases that need a sound one.
    std::ofstream(dir / "issue" / "menu.txt") << "not the format\n";
    const Outcome broken = Run("--issue issue --web site");
    EXPECT_EQ(broken.status, kExitBadContent);
    EXPECT_FALSE(fs::exists(dir / "site"));
}

}   // namespace
