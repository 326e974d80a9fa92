// --issue DIR --watch in a real terminal: an edit to the folder shows on the
// screen the reader is on; an edit that breaks a rule leaves the screen as
// it was and its fault is reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/process.h"
#include "tests/support/tmux.h"

namespace {

// The starter's first article with `from` replaced by `to`, written whole
// under a new name and moved into place, as editors save.
void Edit(const std::string& file, const std::string& from, const std::string& to)
{
    std::string text = ReadFile(file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(file + ".new") << text;
    std::filesystem::rename(file + ".new", file);
}

TEST(TmuxWatch, AnEditShowsAtTheSamePlaceABrokenOneKeepsTheScreenAndIsReported)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string vox1 = VOX1_PROGRAM;
    TmuxPane tmux(vox1 + " --new-issue $D/issue > /dev/null && "
                  + RecordingSettings(vox1 + " --issue $D/issue --watch 2> $D/err"));
    const std::string article = tmux.Path("issue/articles/01.txt");
    ASSERT_TRUE(tmux.WaitForText("Enter your password")) << tmux.Capture();
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText("contents")) << tmux.Capture();

    // On the menu: the new title in place of the old, at the same entry.
    Edit(article, "title: | Welcome|", "title: | Hello, readers|");
    ASSERT_TRUE(tmux.WaitForText("Hello, readers")) << tmux.Capture();
    EXPECT_EQ(tmux.Capture().find("Welcome  "), std::string::npos) << tmux.Capture();

    // On the first page: its new heading, the page still open.
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText("Welcome to MY ZINE")) << tmux.Capture();
    Edit(article, "heading: |Welcome to MY ZINE|", "heading: |Welcome to OUR ZINE|");
    ASSERT_TRUE(tmux.WaitForText("Welcome to OUR ZINE")) << tmux.Capture();

    // A title too long for the menu: the screen stays, the fault is told.
    const std::string before = tmux.Capture();
    Edit(article, "title: | Hello, readers|", "title: | " + std::string(60, 'x') + "|");
    ASSERT_TRUE(WaitFor([&] { return tmux.File("err").find("articles/01.txt:5") != std::string::npos; })) << tmux.File("err");
    EXPECT_NE(tmux.File("err").find("the last sound one stays"), std::string::npos) << tmux.File("err");
    EXPECT_EQ(tmux.Capture(), before);

    // Sound again: the page comes back with it, and Escape still leads out.
    Edit(article, "title: | " + std::string(60, 'x') + "|", "title: | Mended it|");
    Edit(article, "heading: |Welcome to OUR ZINE|", "heading: |Welcome back|");
    ASSERT_TRUE(tmux.WaitForText("Welcome back")) << tmux.Capture();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForText("Mended it")) << tmux.Capture();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(tmux.ExitCode(), 0);
    EXPECT_TRUE(tmux.SettingsRestored());
}

}   // namespace
