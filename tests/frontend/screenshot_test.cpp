// Where F12's screenshots go: the pictures folder the desktop names, a name
// by date and time that never replaces a file, the current folder when the
// pictures folder cannot take one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/core/screenshot.h"
#include "tests/support/environment.h"
#include "tests/support/local_time.h"

namespace {

namespace fs = std::filesystem;

// Each test runs in a scratch directory named after the process id, with its `work` subfolder as
// the current folder, so a fallback save lands there. Tests steer the lookup through environment
// variables, then compare the returned path and note with exact text, which the fixed time from
// Christmas() makes predictable.
class Screenshots : public testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vox1-shots-" + std::to_string(getpid()));
        // Files left by an earlier process with the same id could take the expected names and turn
        // a first save into a "-2" one.
        fs::remove_all(dir);
        fs::create_directories(dir / "work");
        previous = fs::current_path();
        fs::current_path(dir / "work");
        picture.width = 2;
        picture.height = 1;
        picture.pixels = {0xFF0000, 0x0000FF};
    }
    void TearDown() override
    {
        // Step out before deleting, or the process would be left in a removed current folder.
        fs::current_path(previous);
        fs::remove_all(dir);
    }

    fs::path dir, previous;
    SavedEnvironment saved{"XDG_PICTURES_DIR", "XDG_CONFIG_HOME", "HOME"};
    Image picture;
};

TEST_F(Screenshots, PicturesFolderFromTheEnvironmentUserDirsOrHome)
{
    setenv("HOME", "/home/ola", 1);
    setenv("XDG_PICTURES_DIR", "/srv/obrazy", 1);
    EXPECT_EQ(PicturesFolder(), "/srv/obrazy");

    // The variable wins over the other sources, so it must go before they can be seen.
    unsetenv("XDG_PICTURES_DIR");
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    EXPECT_EQ(PicturesFolder(), "/home/ola/Pictures");   // no user-dirs.dirs
    fs::create_directories(dir / "config");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next lookup. With HOME as /home/ola, "$HOME/Obrazy" must come back as /home/ola/Obrazy.
    std::ofstream(dir / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                        "XDG_DESKTOP_DIR=\"$HOME/Pulpit\"\n"
                                                        "XDG_PICTURES_DIR=\"$HOME/Obrazy\"\n";
    EXPECT_EQ(PicturesFolder(), "/home/ola/Obrazy");
}

TEST_F(Screenshots, SavedUnderVox1ByDateAndTimeNeverOverwriting)
{
    // Neither level exists yet, so saving has to create the whole chain.
    setenv("XDG_PICTURES_DIR", (dir / "pictures" / "deeper").c_str(), 1);
    const fs::path folder = dir / "pictures" / "deeper" / "vox1";
    const SavedScreenshot first = SaveScreenshot(picture, Christmas());
    ASSERT_TRUE(first.saved) << first.note;
    EXPECT_EQ(first.path, (folder / "vox1-2026-12-24-123456.png").string());
    EXPECT_EQ(first.note, "");
    // The same second again: the taken name gets "-2" before the extension.
    const SavedScreenshot second = SaveScreenshot(picture, Christmas());
    ASSERT_TRUE(second.saved) << second.note;
    EXPECT_EQ(second.path, (folder / "vox1-2026-12-24-123456-2.png").string());
    EXPECT_GT(fs::file_size(first.path), 0u);
    EXPECT_GT(fs::file_size(second.path), 0u);
}

TEST_F(Screenshots, AnUnwritablePicturesFolderFallsBackToTheCurrentFolderAndSaysWhy)
{
    // A plain file in the folder's place fails even for root, whom permission bits would not stop.
    std::ofstream(dir / "in-the-way") << "a file, not a folder";
    setenv("XDG_PICTURES_DIR", (dir / "in-the-way").c_str(), 1);
    const SavedScreenshot shot = SaveScreenshot(picture, Christmas());
    ASSERT_TRUE(shot.saved) << shot.note;
    EXPECT_EQ(shot.path, "vox1-2026-12-24-123456.png");
    EXPECT_TRUE(fs::exists(dir / "work" / shot.path));
    EXPECT_NE(shot.note.find((dir / "in-the-way").string()), std::string::npos) << shot.note;
    EXPECT_NE(shot.note.find("Not a directory"), std::string::npos) << shot.note;

    // The size still says 2x1 but no pixels remain, so saving must report failure.
    picture.pixels.clear();
    EXPECT_FALSE(SaveScreenshot(picture, Christmas()).saved);
}

}   // namespace
