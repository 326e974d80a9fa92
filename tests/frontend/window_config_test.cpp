// vox1.conf, the window as it was left: read at the start, written at the
// end, a damaged or unreadable one ignored in one line, and the options of
// the command line winning over it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/command_line.h"
#include "frontend/window/config.h"
#include "frontend/window/window.h"
#include "tests/support/environment.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

class WindowConfigFile : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("vox1-config-test-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    SavedEnvironment saved_{"XDG_CONFIG_HOME", "HOME"};
};

TEST_F(WindowConfigFile, LivesInTheConfigFolderOfTheEnvironment)
{
    EXPECT_EQ(WindowConfigPath(), (dir_ / "config" / "vox1" / "vox1.conf").string());
    setenv("HOME", "/home/ola", 1);
    setenv("XDG_CONFIG_HOME", "relative/config", 1);   // not absolute: not to be used
    EXPECT_EQ(WindowConfigPath(), "/home/ola/.config/vox1/vox1.conf");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(WindowConfigPath(), "/home/ola/.config/vox1/vox1.conf");
    unsetenv("HOME");
    EXPECT_EQ(WindowConfigPath(), "");
}

// What is written at the end is what is read at the start, through a
// temporary file that does not stay behind, in a folder made when missing.
TEST_F(WindowConfigFile, WrittenAtTheEndIsReadAtTheStart)
{
    WindowConfig kept;
    kept.width = 1440;
    kept.height = 1080;
    kept.x = -20;
    kept.y = 35;
    kept.fullscreen = true;
    kept.maximised = true;
    kept.aspect43 = false;
    kept.mute = true;
    const std::string path = WindowConfigPath();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(WriteWindowConfig(path, kept));
    const WindowConfig read = ReadWindowConfig(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read.width, 1440);
    EXPECT_EQ(read.height, 1080);
    EXPECT_EQ(read.x, -20);
    EXPECT_EQ(read.y, 35);
    EXPECT_EQ(read.fullscreen, true);
    EXPECT_EQ(read.maximised, true);
    EXPECT_EQ(read.aspect43, false);
    EXPECT_EQ(read.mute, true);
    EXPECT_NE(ReadFile(path).find("\npixels=square\n"), std::string::npos) << ReadFile(path);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "a temporary file stayed behind";

    // Written again over the old one; no place known: none kept.
    kept.x.reset();
    kept.y.reset();
    ASSERT_TRUE(WriteWindowConfig(path, kept));
    EXPECT_FALSE(ReadWindowConfig(path).x.has_value());

    // No file at all: nothing, silently.
    fs::remove(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadWindowConfig(path).width.has_value());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A file that is not understood, or cannot be read, is ignored as a whole
// with one line on standard error that names it, and can be written anew.
TEST_F(WindowConfigFile, ADamagedOrUnreadableOneIsIgnoredWithOneLine)
{
    const std::string path = WindowConfigPath();
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"no equals sign", "width=800\nheight=600\ngarbage\n", "line 3"},
        {"unknown key", "colour=blue\n", "line 1"},
        {"not a number", "width=wide\nheight=600\n", "line 1"},
        {"trailing bytes", "width=800px\nheight=600\n", "line 1"},
        {"beyond any display", "width=99999999999\nheight=600\n", "line 1"},
        {"a flag of 2", "fullscreen=2\n", "line 1"},
        {"odd pixels", "pixels=16:9\n", "line 1"},
        {"width alone", "width=800\n", "only one of width and height"},
        {"x alone", "y=5\n", "only one of x and y"},
        {"binary",
         std::string("\x7f"
                     "ELF\x01\x02\x00\x00=\x1b[2J",
                     13),
         "line 1"},
        {"huge", std::string(100000, '#'), "larger than a settings file"},
    };
    fs::create_directories(fs::path(path).parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary) << c.text;
        testing::internal::CaptureStderr();
        const WindowConfig read = ReadWindowConfig(path);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(read.width || read.x || read.fullscreen || read.aspect43 || read.mute);
        EXPECT_EQ(said.rfind("vox1: ignoring " + path + ": ", 0), 0u) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    }
    // A folder where the file should be: unreadable, and not writable over.
    fs::remove(path);
    fs::create_directories(path);
    testing::internal::CaptureStderr();
    ReadWindowConfig(path);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("vox1: ignoring " + path + ": ", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteWindowConfig(path, {}));
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("vox1: cannot keep the window's settings in " + path + ": ", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    fs::remove_all(path);

    // Damaged, then written anew at the end: sound again.
    std::ofstream(path) << "garbage\n";
    WindowConfig kept;
    kept.mute = true;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(WriteWindowConfig(path, kept));
    EXPECT_EQ(ReadWindowConfig(path).mute, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Comments, blank lines and a Windows line end are no damage.
TEST(WindowConfig, CommentsAndBlankLinesAreNoDamage)
{
    std::string error;
    const std::optional<WindowConfig> read
        = ParseWindowConfig("# mine\n\nwidth=800\r\nheight=600\nx=0\ny=0\npixels=4:3\nmute=0\n", error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->width, 800);
    EXPECT_EQ(read->height, 600);
    EXPECT_EQ(read->x, 0);
    EXPECT_EQ(read->aspect43, true);
    EXPECT_EQ(read->mute, false);
    EXPECT_FALSE(read->fullscreen.has_value());
}

// The options given on the command line win over the file; those not given
// come from it; size and place only ever from it.
TEST(WindowConfig, OptionsOnTheCommandLineWin)
{
    WindowConfig file;
    file.width = 800;
    file.height = 600;
    file.x = 10;
    file.y = 20;
    file.fullscreen = true;
    file.aspect43 = false;
    file.mute = true;
    struct Case {
        std::vector<const char*> args;
        bool aspect43, fullscreen, mute;
    };
    const Case cases[] = {
        {{"--window"}, false, true, true},   // all from the file
        {{"--window", "--aspect-43"}, true, true, true},
        {{"--window", "--square-pixels"}, false, true, true},
        {{"--window", "--windowed"}, false, false, true},
        {{"--window", "--fullscreen"}, false, true, true},
        {{"--window", "--sound"}, false, true, false},
        {{"--window", "--mute"}, false, true, true},
        {{"--aspect-43", "--windowed", "--sound"}, true, false, false},   // none: the window where there is a display
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"vox1"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const char* arg : c.args) shown += std::string(arg) + " ";
        SCOPED_TRACE(shown);
        std::ostringstream out;
        CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out);
        ASSERT_TRUE(line.action == CommandLine::Window || line.action == CommandLine::Either) << line.error;
        ApplyWindowConfig(file, line.window);
        EXPECT_EQ(line.window.aspect43, c.aspect43);
        EXPECT_EQ(line.window.fullscreen, c.fullscreen);
        EXPECT_EQ(line.window.mute, c.mute);
        EXPECT_EQ(line.window.width, 800);
        EXPECT_EQ(line.window.height, 600);
        EXPECT_TRUE(line.window.placed);
        EXPECT_EQ(line.window.x, 10);
        EXPECT_EQ(line.window.y, 20);
    }
    // An empty file leaves the defaults: 4:3, a window, sound, a size picked.
    std::ostringstream out;
    const char* argv[] = {"vox1", "--window"};
    CommandLine line = ParseCommandLine(2, argv, out);
    ApplyWindowConfig({}, line.window);
    EXPECT_TRUE(line.window.aspect43);
    EXPECT_FALSE(line.window.fullscreen);
    EXPECT_FALSE(line.window.mute);
    EXPECT_EQ(line.window.width, 0);
    EXPECT_FALSE(line.window.placed);
}

}   // namespace
