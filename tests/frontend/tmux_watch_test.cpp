// --issue DIR --watch in a real terminal: an edit to the folder shows on the
// screen the reader is on; an edit that breaks a rule leaves the screen as
// it was and its fault is reported.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/picture_block.h"
#include "frontend/core/render.h"
#include "tests/support/process.h"
#include "tests/support/tmux.h"

namespace {

// The starter's first article with `from` replaced by `to`.
void Edit(const std::string& file, const std::string& from, const std::string& to)
{
    ASSERT_TRUE(EditAsEditorsSave(file, from, to)) << from;
}

// The pane's rows.
std::vector<std::string> Rows(const std::string& capture)
{
    std::vector<std::string> rows;
    std::istringstream in(capture);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
}

// The row below the screen in the test's 100x30 pane: the screen's 25 rows
// from its third, 10 columns in.
constexpr size_t kNoticeRow = 27;
const std::string kScreenLeft(10, ' ');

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

    // A title too long for the menu: the screen stays, the fault is told,
    // and its first line shows in the row below the screen.
    const std::string before = tmux.Capture();
    EXPECT_EQ(Rows(before).at(kNoticeRow), "");
    Edit(article, "title: | Hello, readers|", "title: | " + std::string(60, 'x') + "|");
    ASSERT_TRUE(WaitFor([&] { return tmux.File("err").find("articles/01.txt:5") != std::string::npos; })) << tmux.File("err");
    EXPECT_NE(tmux.File("err").find("the last sound one stays"), std::string::npos) << tmux.File("err");
    const std::string notice = kScreenLeft + article + ":5: the title is 61 characters";
    ASSERT_TRUE(WaitFor([&] { return Rows(tmux.Capture()).at(kNoticeRow).rfind(notice, 0) == 0; })) << tmux.Capture();
    std::vector<std::string> kept = Rows(tmux.Capture());
    // One line as wide as the screen at most, cut short as names are.
    EXPECT_LE(kept.at(kNoticeRow).size(), kScreenLeft.size() + 80) << kept.at(kNoticeRow);
    EXPECT_EQ(kept.at(kNoticeRow).substr(kept.at(kNoticeRow).size() - 3), "...") << kept.at(kNoticeRow);
    kept.at(kNoticeRow).clear();
    EXPECT_EQ(kept, Rows(before));

    // Sound again: the page comes back with it, and Escape still leads out.
    Edit(article, "title: | " + std::string(60, 'x') + "|", "title: | Mended it|");
    Edit(article, "heading: |Welcome to OUR ZINE|", "heading: |Welcome back|");
    ASSERT_TRUE(tmux.WaitForText("Welcome back")) << tmux.Capture();
    EXPECT_TRUE(WaitFor([&] { return Rows(tmux.Capture()).at(kNoticeRow).empty(); })) << tmux.Capture();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForText("Mended it")) << tmux.Capture();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(tmux.ExitCode(), 0);
    EXPECT_TRUE(tmux.SettingsRestored());
}

// Read with --lang en, an edit that leaves the issue without that edition
// is not taken (it would show another one): the screen stays, one line
// names the edition; back as it was, the next edit is taken.
TEST(TmuxWatch, AnEditThatDropsTheEditionLangNamesIsNotTaken)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string vox1 = VOX1_PROGRAM;
    TmuxPane tmux(vox1 + " --new-issue $D/issue > /dev/null && "
                  + RecordingSettings(vox1 + " --issue $D/issue --lang en --watch 2> $D/err"));
    ASSERT_TRUE(tmux.WaitForText("Enter your password")) << tmux.Capture();
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText("contents")) << tmux.Capture();
    const std::string labels = tmux.Path("issue/labels.txt"), article = tmux.Path("issue/articles/01.txt");

    Edit(labels, "lang: en", "lang: de");
    ASSERT_TRUE(WaitFor([&] { return tmux.File("err").find("--lang 'en' names no edition") != std::string::npos; }))
        << tmux.File("err");
    EXPECT_NE(tmux.File("err").find("it has de;"), std::string::npos) << tmux.File("err");
    EXPECT_NE(tmux.Capture().find("Welcome"), std::string::npos) << tmux.Capture();

    Edit(labels, "lang: de", "lang: en");
    Edit(article, "title: | Welcome|", "title: | Hello, readers|");
    ASSERT_TRUE(tmux.WaitForText("Hello, readers")) << tmux.Capture();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(tmux.ExitCode(), 0);
}

}   // namespace

namespace {

namespace fs = std::filesystem;

// A picture block of the test's own: colours and rows no other picture has.
std::string TestPicture()
{
    std::array<uint8_t, 256 * 3> palette{};
    for (size_t c = 0; c < 256; ++c) {
        palette[c * 3] = static_cast<uint8_t>(c);
        palette[c * 3 + 1] = static_cast<uint8_t>(255 - c);
        palette[c * 3 + 2] = static_cast<uint8_t>(c / 2);
    }
    std::vector<uint8_t> rows(static_cast<size_t>(kPixelBytes));
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i % 320 + i / 320);
    const std::vector<uint8_t> block = EncodePictureBlock(palette, rows);
    return {block.begin(), block.end()};
}

// Written whole under a new name and moved into place.
void Save(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file.string() + ".new", std::ios::binary) << bytes;
    fs::rename(file.string() + ".new", file);
}

// The colour (0xRRGGBB) td.bmp's layout gives the pixel at (x, y), top row 0.
uint32_t Colour(const std::string& bmp, int x, int y)
{
    const auto index
        = static_cast<uint8_t>(bmp.at(static_cast<size_t>(kPixelOffset + (kPictureHeight - 1 - y) * kPictureWidth + x)));
    const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(bmp.at(at))); };
    const size_t entry = static_cast<size_t>(kPictureHeaderBytes) + 4u * index;
    return byte(entry + 2) << 16 | byte(entry + 1) << 8 | byte(entry);
}

// The issue's picture is read with the rest of it: on the picture page, z
// saves the picture.bmp added after the start, still that one after a
// broken picture.bmp (a fault like any other), the picture.png put in its
// place (true colour, reduced), and the program's own once there is none.
TEST(TmuxWatch, APictureAddedChangedBrokenOrRemovedIsTakenWithTheIssue)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string vox1 = VOX1_PROGRAM;
    TmuxPane tmux("cd $D && " + vox1 + " --new-issue issue > /dev/null && "
                  + RecordingSettings(vox1 + " --issue issue --watch 2> err"));
    ASSERT_TRUE(tmux.WaitForText("Enter your password")) << tmux.Capture();
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText("contents")) << tmux.Capture();
    // One key at a time: the menu acts on the last of the keys waiting.
    tmux.Keys("Down");
    ASSERT_TRUE(tmux.WaitForText("picture: w shows")) << tmux.Capture();   // the second entry's summary
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText("Press w to see the picture")) << tmux.Capture();

    const fs::path issue = tmux.Path("issue"), saved = tmux.Path("td.bmp");
    // z, until what it saves is `wanted` (the change is taken within a second).
    const auto zSaves = [&](const std::string& wanted) {
        return WaitFor([&] {
            fs::remove(saved);
            tmux.Keys("z");
            WaitFor([&] { return fs::exists(saved); }, 10);
            return ReadFile(saved) == wanted;
        });
    };
    const std::string picture = TestPicture();
    Save(issue / "picture.bmp", picture);
    EXPECT_TRUE(zSaves(picture)) << tmux.File("err");

    Save(issue / "picture.bmp", picture.substr(0, 1000));
    ASSERT_TRUE(WaitFor([&] { return tmux.File("err").find("picture.bmp: it is 1000 bytes long") != std::string::npos; }))
        << tmux.File("err");
    EXPECT_TRUE(zSaves(picture));

    // Red on the left, blue on the right.
    Image png;
    png.width = kPictureWidth;
    png.height = kPictureHeight;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) png.pixels.push_back(x < kPictureWidth / 2 ? 0xFF0000 : 0x0000FF);
    std::string error;
    ASSERT_TRUE(WritePng((issue / "picture.png.new").string(), png, error)) << error;
    fs::remove(issue / "picture.bmp");
    fs::rename(issue / "picture.png.new", issue / "picture.png");
    EXPECT_TRUE(WaitFor([&] {
        fs::remove(saved);
        tmux.Keys("z");
        WaitFor([&] { return fs::exists(saved); }, 10);
        const std::string bmp = ReadFile(saved);
        return bmp.size() == static_cast<size_t>(kPictureBlockBytes) && Colour(bmp, 0, 0) == 0xFF0000
            && Colour(bmp, kPictureWidth - 1, kPictureHeight - 1) == 0x0000FF;
    })) << tmux.File("err");

    const std::string program = ReadFile(VOX1_PROGRAM);
    fs::remove(issue / "picture.png");
    EXPECT_TRUE(zSaves(program.substr(program.size() - static_cast<size_t>(kPictureBlockBytes))));

    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForText("contents")) << tmux.Capture();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(tmux.ExitCode(), 0);
}

}   // namespace

// With stderr on the terminal the magazine fills, a broken edit's faults
// wait for the end; an edit taken after it leaves nothing to tell.
TEST(TmuxWatch, FaultsHeldForTheEndAreOnlyThoseOfAnEditNotTaken)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string vox1 = VOX1_PROGRAM;
    for (const bool mended : {false, true}) {
        SCOPED_TRACE(mended ? "mended" : "left broken");
        TmuxPane tmux(vox1 + " --new-issue $D/issue > /dev/null && " + RecordingSettings(vox1 + " --issue $D/issue --watch")
                      + "; sleep 60");
        const std::string article = tmux.Path("issue/articles/01.txt");
        ASSERT_TRUE(tmux.WaitForText("Enter your password")) << tmux.Capture();
        tmux.Keys("Enter");
        ASSERT_TRUE(tmux.WaitForText("contents")) << tmux.Capture();
        Edit(article, "title: | Welcome|", "title: | " + std::string(60, 'x') + "|");
        ASSERT_TRUE(WaitFor([&] { return Rows(tmux.Capture()).at(kNoticeRow).find(":5: ") != std::string::npos; }))
            << tmux.Capture();
        if (mended) {
            Edit(article, "title: | " + std::string(60, 'x') + "|", "title: | Mended it|");
            ASSERT_TRUE(tmux.WaitForText("Mended it")) << tmux.Capture();
        }
        EXPECT_EQ(tmux.Capture().find("not sound"), std::string::npos) << tmux.Capture();
        tmux.Keys("Escape");
        ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
        EXPECT_EQ(tmux.ExitCode(), 0);
        const std::string after = tmux.CaptureWithHistory();
        EXPECT_EQ(after.find("not sound") != std::string::npos, !mended) << after;
        EXPECT_EQ(after.find("articles/01.txt:5") != std::string::npos, !mended) << after;
    }
}
