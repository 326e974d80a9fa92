// The vox1 program itself with its window: started as a process, shown on
// SDL's offscreen driver or on an Xvfb server, ended with SIGTERM (exit code
// 143, as for any end signal), closed from the desktop (0) or destroyed by
// another program.
// And without a display the program falls back to the terminal, which
// refuses what is not one.
#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSigtermExit = 128 + SIGTERM;

bool Installed(const std::string& tool) { return !Shell("command -v " + tool).empty(); }

// A folder of the test's own, gone afterwards.
struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& name)
        : path(fs::temp_directory_path() / ("vox1-" + name + "-" + std::to_string(getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// A child process in its own process group, in `dir`, with standard input
// from /dev/null and its output in dir/stdout and dir/stderr; `unset` and
// `set` change its environment. Its settings folder is dir/config unless
// `set` names another, so no run opens as an earlier one left the window.
// Killed with its group if still running at the end.
class Child {
public:
    Child(const std::vector<std::string>& argv, const fs::path& dir, const std::vector<std::string>& unset,
          const std::vector<std::pair<std::string, std::string>>& set)
    {
        pid_ = fork();
        if (pid_ != 0) return;
        setpgid(0, 0);
        setenv("XDG_CONFIG_HOME", (fs::absolute(dir) / "config").c_str(), 1);
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        for (const auto& name : unset) unsetenv(name.c_str());
        for (const auto& [name, value] : set) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    ~Child()
    {
        if (pid_ > 0 && !status_) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t Pid() const { return pid_; }

    // The exit status once the child has ended, polled up to a deadline.
    std::optional<int> Wait(int seconds = 30)
    {
        WaitFor(
            [&] {
                int status = 0;
                if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
                return status_.has_value();
            },
            seconds);
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Whether `pid` has a handler for `sig`: the program has set SDL up, which
// catches SIGTERM, once the bit is on.
bool Catches(pid_t pid, int sig)
{
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1) & 1) != 0;
    }
    return false;
}

struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool operator==(const Rgb&) const = default;
};

std::optional<Rgb> ReadPng(const fs::path& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    png.format = PNG_FORMAT_RGB;
    Rgb image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) return std::nullopt;
    return image;
}

// No X server, no Wayland: SDL draws into memory. SIGTERM while the intro
// runs ends the program with 143, without hanging.
TEST(WindowProcess, OffscreenWithoutXEndsOnSigtermWith143)
{
    TempDir dir("offscreen");
    Child vox1({VOX1_PROGRAM, "--window"}, dir.path, {"DISPLAY", "WAYLAND_DISPLAY"}, {{"SDL_VIDEODRIVER", "offscreen"}});
    ASSERT_TRUE(WaitFor([&] { return Catches(vox1.Pid(), SIGTERM) || vox1.Wait(0); }));
    ASSERT_EQ(kill(vox1.Pid(), SIGTERM), 0);
    const std::optional<int> status = vox1.Wait();
    ASSERT_TRUE(status) << "still running 30 s after SIGTERM";
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), kSigtermExit);
    EXPECT_EQ(ReadFile(dir.path / "stderr"), "");
}

// On Xvfb keys can be sent and the window's properties read: the window
// carries the program's icon, F12 screenshots show when the intro has reached
// its prompt (the very pixels of the headless run that stops there), and the
// program, asleep waiting for a key, must still wake up for SIGTERM. The
// screenshots go into the pictures folder the environment names, made when
// missing, and the window's title says so for a moment.
TEST(WindowProcess, AtThePromptOnXvfbSigtermEndsWith143)
{
    if (!Installed("xvfb-run") || !Installed("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempDir dir("xvfb");
    TempDir expectedDir("xvfb-expected");

    Shell(std::string(VOX1_PROGRAM) + " --headless --keys '' --screenshots " + expectedDir.path.string());
    const std::optional<Rgb> prompt = ReadPng(expectedDir.path / "0001.png");
    ASSERT_TRUE(prompt) << "no headless screenshot of the prompt";

    std::ofstream(dir.path / "run.sh") << "echo \"$DISPLAY\" > display.tmp && mv display.tmp display\n"
                                       << "echo \"$XAUTHORITY\" > xauth\n"
                                       << VOX1_PROGRAM << " --window 2> vox1.err &\n"
                                       << "echo $! > pid.tmp && mv pid.tmp pid\n"
                                       << "wait $!\n"
                                       << "echo $? > rc.tmp && mv rc.tmp rc\n";
    const fs::path pictures = dir.path / "pictures" / "mine";
    Child server({"xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "sh", "run.sh"}, dir.path,
                 {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, {{"XDG_PICTURES_DIR", pictures.string()}});
    const fs::path pidFile = dir.path / "pid";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(pidFile) || server.Wait(0); })) << ReadFile(dir.path / "stderr");
    ASSERT_TRUE(fs::exists(pidFile)) << ReadFile(dir.path / "stderr");
    const pid_t pid = std::stoi(ReadFile(pidFile));
    auto trim = [](std::string s) { return s.substr(0, s.find('\n')); };
    const std::string onX
        = "DISPLAY=" + trim(ReadFile(dir.path / "display")) + " XAUTHORITY=" + trim(ReadFile(dir.path / "xauth")) + " ";
    const std::string x = onX + "xdotool ";

    std::string window;
    ASSERT_TRUE(WaitFor([&] {
        window = trim(Shell(x + "search --pid " + std::to_string(pid) + " 2>/dev/null"));
        return !window.empty();
    })) << "no window";
    // The icon the desktop's menu shows, given right after the window opens.
    EXPECT_TRUE(WaitFor([&] {
        return Shell(onX + "xprop -id " + window + " _NET_WM_ICON").find("Icon (64 x 64)") != std::string::npos;
    })) << "the window has no 64x64 icon";

    // One screenshot after another until one shows the prompt. Each F12
    // gets one line on standard error: the file's name, or why there is none
    // (before the first frame there is nothing to take).
    const fs::path errFile = dir.path / "vox1.err";
    auto errLines = [&] {
        std::vector<std::string> lines;
        std::istringstream err(ReadFile(errFile));
        for (std::string line; std::getline(err, line);) lines.push_back(line);
        return lines;
    };
    constexpr char kShot[] = "vox1: screenshot ";
    const bool atPrompt = WaitFor([&] {
        const size_t before = errLines().size();
        Shell(x + "key --window " + window + " F12");
        std::vector<std::string> lines;
        if (!WaitFor([&] { return (lines = errLines()).size() > before; }, 10)) return false;
        if (lines.back().rfind(kShot, 0) != 0) return false;
        const fs::path shot = dir.path / lines.back().substr(sizeof kShot - 1);
        std::optional<Rgb> shown;
        WaitFor([&] { return (shown = ReadPng(shot)).has_value(); }, 5);
        return shown && *shown == *prompt;
    });
    ASSERT_TRUE(atPrompt) << "no screenshot of the prompt; " << ReadFile(errFile);
    const std::vector<std::string> lines = errLines();
    const std::string last = lines.back().substr(sizeof kShot - 1);
    EXPECT_EQ(fs::path(last).parent_path(), pictures / "vox1");
    EXPECT_TRUE(std::regex_match(fs::path(last).filename().string(), std::regex(R"(vox1-\d{4}-\d\d-\d\d-\d{6}(-\d+)?\.png)")))
        << last;
    // The title tells, then is plain again.
    const auto title = [&] { return trim(Shell(x + "getwindowname " + window + " 2>/dev/null")); };
    Shell(x + "key --window " + window + " F12");
    EXPECT_TRUE(WaitFor([&] { return title().rfind("VOX - screenshot saved: " + (pictures / "vox1").string(), 0) == 0; }, 2))
        << title();
    EXPECT_TRUE(WaitFor([&] { return title() == "VOX"; }, 10)) << title();

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const fs::path rcFile = dir.path / "rc";
    const bool ended = WaitFor([&] { return fs::exists(rcFile); });
    if (!ended) kill(pid, SIGKILL);
    ASSERT_TRUE(ended) << "still running 30 s after SIGTERM";
    EXPECT_EQ(std::stoi(ReadFile(rcFile)), kSigtermExit);
    // Only the answers to F12 on standard error.
    for (const std::string& line : errLines()) {
        EXPECT_TRUE(line.rfind(kShot, 0) == 0 || line == "vox1: no screen to take a picture of yet") << line;
    }
    EXPECT_TRUE(server.Wait());
}

// With no display the program runs in the terminal, and standard input or
// output that is not one is refused with one line and exit code 2.
TEST(WindowProcess, NoDisplayAndNoTerminalExits2WithOneLine)
{
    TempDir dir("nodisplay");
    const std::string program = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + VOX1_PROGRAM;
    const std::string err = (dir.path / "err").string(), rc = (dir.path / "rc").string();
    const std::string ran = " 2> " + err + "; echo $? > " + rc;
    const std::string cases[] = {
        program + " < /dev/null > /dev/null" + ran,   // neither is a terminal
        "{ " + program + " < /dev/null" + ran + "; } | cat > /dev/null",   // output into a pipe
        "echo Enter | { " + program + " > /dev/null" + ran + "; }",   // input from a pipe
    };
    for (const std::string& command : cases) {
        SCOPED_TRACE(command);
        fs::remove(rc);
        Shell(command);
        EXPECT_EQ(ReadFile(rc), "2\n");
        const std::string message = ReadFile(err);
        ASSERT_FALSE(message.empty());
        EXPECT_EQ(message.rfind("vox1: ", 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
    }
}

// Asked for a window where none can open, the program says so in one line
// that points to the terminal, and does not run on an invisible driver.
TEST(WindowProcess, WindowWithoutADisplayExits2WithOneLine)
{
    TempDir dir("nowindow");
    const std::string err = (dir.path / "err").string(), rc = (dir.path / "rc").string();
    const std::string cases[] = {
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",   // no display at all
        "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4093",   // a display nobody serves
    };
    for (const std::string& env : cases) {
        SCOPED_TRACE(env);
        fs::remove(rc);
        Shell("timeout 20 " + env + " " + VOX1_PROGRAM + " --window < /dev/null > /dev/null 2> " + err + "; echo $? > " + rc);
        EXPECT_EQ(ReadFile(rc), "2\n");
        const std::string message = ReadFile(err);
        EXPECT_EQ(message.rfind("vox1: ", 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
        EXPECT_NE(message.find("--terminal"), std::string::npos) << message;
    }
}

// An Xvfb server of the test's own with one screen of the given size; it
// picks a free display number itself and says which (-displayfd).
class XServer {
public:
    XServer(const std::string& name, int width, int height)
        : dir_(name + "-server"),
          server_({"Xvfb", "-displayfd", "1", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                   "-nolisten", "tcp"},
                  dir_.path, {}, {})
    {
        std::string number;
        if (WaitFor([&] { return (number = ReadFile(dir_.path / "stdout")).find('\n') != std::string::npos; })) {
            display_ = ":" + number.substr(0, number.find('\n'));
        }
    }
    const std::string& Display() const { return display_; }
    pid_t Pid() { return server_.Pid(); }
    std::string Run(const std::string& command) const { return Shell("DISPLAY=" + display_ + " " + command + " 2>/dev/null"); }

    // The window of process `pid`, once it is there.
    std::string WindowOf(pid_t pid) const
    {
        std::string id;
        WaitFor([&] {
            id = Run("xdotool search --pid " + std::to_string(pid));
            id = id.substr(0, id.find('\n'));
            return !id.empty();
        });
        return id;
    }

private:
    TempDir dir_;
    Child server_;
    std::string display_;
};

bool HaveXvfb() { return Installed("Xvfb") && Installed("xdotool"); }

// The X server dies under the window: one line, and 129 as for a hang-up,
// instead of Xlib's own message and exit(1).
TEST(WindowProcess, AnXServerThatGoesAwayEndsWith129)
{
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    XServer server("xgone", 1024, 768);
    ASSERT_FALSE(server.Display().empty());
    TempDir dir("xgone");
    const std::string display = server.Display();

    Child vox1({VOX1_PROGRAM, "--window"}, dir.path, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"},
               {{"DISPLAY", display}});
    ASSERT_TRUE(WaitFor([&] {
        return !Shell("DISPLAY=" + display + " xdotool search --pid " + std::to_string(vox1.Pid()) + " 2>/dev/null").empty()
            || vox1.Wait(0);
    }));
    ASSERT_EQ(kill(server.Pid(), SIGKILL), 0);
    const std::optional<int> status = vox1.Wait();
    ASSERT_TRUE(status) << "still running 30 s after its X server went away";
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 129);
    EXPECT_EQ(ReadFile(dir.path / "stderr"), "vox1: the X display went away\n");
}

// The window comes back as it was left: a damaged vox1.conf is ignored in
// one line and written anew at the end; the window opens at the size and
// place the file gives, is moved and resized, and the next file says so;
// options given win over the file and are kept.
TEST(WindowProcess, OnXvfbTheWindowComesBackAsItWasLeft)
{
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    XServer server("keep", 1280, 1024);
    ASSERT_FALSE(server.Display().empty());
    TempDir dir("keep");
    const std::string display = server.Display();
    const std::string x = "DISPLAY=" + display + " xdotool ";
    const fs::path config = dir.path / "config";
    const fs::path file = config / "vox1" / "vox1.conf";
    fs::create_directories(file.parent_path());

    // One run until its window is mapped; `change` (xdotool commands, %w
    // the window) then; its geometry as the X server has it, and the run ended
    // with SIGTERM.
    const auto run = [&](const std::vector<std::string>& options, const std::vector<std::string>& change) {
        std::vector<std::string> argv{VOX1_PROGRAM, "--window"};
        argv.insert(argv.end(), options.begin(), options.end());
        // SDL's silent sound device, so that --sound has its sound and says nothing.
        Child vox1(argv, dir.path, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"},
                   {{"DISPLAY", display}, {"XDG_CONFIG_HOME", config.string()}, {"SDL_AUDIODRIVER", "dummy"}});
        std::string window;
        EXPECT_TRUE(WaitFor([&] {
            window = Shell(x + "search --onlyvisible --pid " + std::to_string(vox1.Pid()) + " 2>/dev/null");
            window = window.substr(0, window.find('\n'));
            return (!window.empty() && Catches(vox1.Pid(), SIGTERM)) || vox1.Wait(0);
        }));
        std::string geometry;
        if (!window.empty()) {
            for (std::string command : change) {
                command.replace(command.find("%w"), 2, window);
                Shell(x + command + " 2>/dev/null");
            }
            geometry = Shell(x + "getwindowgeometry " + window + " 2>/dev/null");
            // The program hears of the change before it ends.
            if (!change.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        kill(vox1.Pid(), SIGTERM);
        const std::optional<int> status = vox1.Wait();
        EXPECT_TRUE(status && WIFEXITED(*status)) << "still running 30 s after SIGTERM";
        return geometry;
    };
    const auto setting = [&](const std::string& line) {
        // A line of the file, the first one too.
        const std::string text = "\n" + ReadFile(file);
        return text.find("\n" + line + "\n") != std::string::npos;
    };

    // Damaged: one line, a size of the window's own; the file written anew.
    std::ofstream(file) << "width=800\nheight=six hundred\n";
    run({"--square-pixels"}, {});
    EXPECT_EQ(ReadFile(dir.path / "stderr"),
              "vox1: ignoring " + file.string()
                  + ": line 2 (height=six hundred) is not a setting of vox1's; it is "
                    "written anew at the end\n");
    EXPECT_TRUE(setting("pixels=square") && setting("fullscreen=0") && setting("mute=0")) << ReadFile(file);
    EXPECT_FALSE(setting("height=six hundred")) << ReadFile(file);

    // Read at the start: the size and place it gives; moved and resized,
    // and so written down at the end.
    std::ofstream(file) << "width=900\nheight=650\nx=70\ny=90\nfullscreen=0\npixels=square\nmute=1\n";
    std::string geometry = run({}, {});
    EXPECT_NE(geometry.find("Position: 70,90"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 900x650"), std::string::npos) << geometry;
    EXPECT_EQ(ReadFile(dir.path / "stderr"), "");
    EXPECT_TRUE(setting("width=900") && setting("height=650") && setting("x=70") && setting("y=90") && setting("pixels=square")
                && setting("mute=1"))
        << ReadFile(file);

    // Options win over the file and are kept; the window moved and resized
    // while it ran is kept as it was left.
    geometry = run({"--aspect-43", "--sound"}, {"windowmove %w 200 150", "windowsize %w 1000 700"});
    EXPECT_NE(geometry.find("Position: 200,150"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 1000x700"), std::string::npos) << geometry;
    EXPECT_TRUE(setting("width=1000") && setting("height=700") && setting("x=200") && setting("y=150") && setting("pixels=4:3")
                && setting("mute=0") && setting("fullscreen=0"))
        << ReadFile(file);
    EXPECT_EQ(ReadFile(dir.path / "stderr"), "");
}

// The program loads SDL2 only with its window, from a module beside it or
// in its library folder. Without the module, or with the module but without
// the SDL it needs, --window says which in one line, naming the package to
// install, and exits 2, while everything else runs as before.
TEST(WindowProcess, WithoutTheWindowsModuleOrSdlTheWindowExits2WithOneLine)
{
    EXPECT_EQ(Shell("readelf -d " + std::string(VOX1_PROGRAM) + " | grep -c 'NEEDED.*libSDL2'"), "0\n");

    const fs::path module = fs::path(VOX1_PROGRAM).parent_path() / "vox1-window.so";
    std::string withoutSdl = ReadFile(module);
    const std::string sdl = "libSDL2-2.0.so.0";
    ASSERT_NE(withoutSdl.find(sdl), std::string::npos);
    for (size_t at; (at = withoutSdl.find(sdl)) != std::string::npos;) withoutSdl.replace(at, sdl.size(), "libSDL2-0.0.so.9");

    struct Case {
        const char* name;
        const std::string* module;   // beside the copy of the program, or none
        const char* says;
        const char* howToGetIt;   // the package to install
    };
    const Case cases[] = {
        {"no-module", nullptr, "the window's module is not installed", "; Debian's package vox1-window has it)"},
        {"no-sdl", &withoutSdl, "the window needs SDL2", "(Debian's libsdl2-2.0-0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir(c.name);
        fs::copy_file(VOX1_PROGRAM, dir.path / "vox1");
        if (c.module != nullptr) std::ofstream(dir.path / "vox1-window.so", std::ios::binary) << *c.module;
        const std::string program
            = "cd " + dir.path.string() + " && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ./vox1";
        EXPECT_EQ(Shell(program + " --window < /dev/null > /dev/null 2> err; echo $?"), "2\n");
        const std::string message = ReadFile(dir.path / "err");
        EXPECT_EQ(message.rfind(std::string("vox1: ") + c.says, 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
        EXPECT_NE(message.find("; try --terminal"), std::string::npos) << message;
        EXPECT_NE(message.find(c.howToGetIt), std::string::npos) << message;
        // With no front end asked for, a missing module is the terminal's
        // run, told in one line first (here the terminal then refuses the
        // null device).
        if (c.module == nullptr) {
            Shell(program + " < /dev/null > /dev/null 2> err");
            const std::string either = ReadFile(dir.path / "err");
            EXPECT_EQ(either.rfind("vox1: the window's module is not installed", 0), 0u) << either;
            EXPECT_NE(either.find("vox1-window has it); the magazine runs in the terminal instead\n"), std::string::npos)
                << either;
        }
        // Headless runs need no window.
        EXPECT_EQ(Shell(program + " --headless --keys 'Enter Esc' > /dev/null 2>&1; echo $?"), "0\n");
    }
}

// WM_DELETE_WINDOW as a window manager sends it (its close button, Alt+F4),
// from an X client of the test's own; followed by the window's id.
const std::string kDeleteWindow = "/usr/bin/python3 -c 'import sys, ctypes\n"
                                  "x = ctypes.CDLL(\"libX11.so.6\")\n"
                                  "x.XOpenDisplay.restype = ctypes.c_void_p\n"
                                  "x.XInternAtom.restype = ctypes.c_ulong\n"
                                  "d = ctypes.c_void_p(x.XOpenDisplay(None))\n"
                                  "w = ctypes.c_ulong(int(sys.argv[1]))\n"
                                  "protocols = x.XInternAtom(d, b\"WM_PROTOCOLS\", 0)\n"
                                  "delete = x.XInternAtom(d, b\"WM_DELETE_WINDOW\", 0)\n"
                                  "ev = (ctypes.c_long * 24)()\n"
                                  "ev[0] = 33; ev[4] = w.value; ev[5] = protocols; ev[6] = 32; ev[7] = delete\n"
                                  "x.XSendEvent(d, w, 0, 0, ev)\n"
                                  "x.XCloseDisplay(d)' ";

// What other programs do to the window, and how it ends. A window manager
// closes it by sending WM_DELETE_WINDOW (the close button, Alt+F4), or
// another program destroys it (xdotool windowclose): either is a normal end,
// exit status 0, nothing on standard error. A killed connection (xdotool
// windowkill) is the display going away: one line and 129, and at once.
TEST(WindowProcess, WhatOtherProgramsDoToTheWindowEndsItSo)
{
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    struct Case {
        const char* name;
        std::string command;   // followed by the window's id
        int seconds;   // the time it may take to end
        int status;
        const char* stderrText;
    };
    const Case cases[] = {
        {"delete", kDeleteWindow, 10, 0, ""},
        {"windowclose", "xdotool windowclose ", 10, 0, ""},
        {"windowkill", "xdotool windowkill ", 5, 129, "vox1: the X display went away\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XServer x(std::string("other-") + c.name, 1024, 768);
        ASSERT_FALSE(x.Display().empty());
        TempDir dir(std::string("other-") + c.name);
        Child vox1({VOX1_PROGRAM, "--window"}, dir.path, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"},
                   {{"DISPLAY", x.Display()}});
        const std::string window = x.WindowOf(vox1.Pid());
        ASSERT_FALSE(window.empty());
        x.Run(c.command + window);
        const std::optional<int> status = vox1.Wait(c.seconds);
        ASSERT_TRUE(status) << "still running " << c.seconds << " s after " << c.name;
        ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
        EXPECT_EQ(WEXITSTATUS(*status), c.status);
        EXPECT_EQ(ReadFile(dir.path / "stderr"), c.stderrText);
    }
}

// The first size: the largest whole multiple of the picture that fits the
// screen (Xvfb has no panels and no window frames), or the largest that
// fits where not even one does; at 4:3 and with square pixels.
TEST(WindowProcess, TheFirstWindowFitsTheScreen)
{
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    struct Case {
        int screenWidth, screenHeight;
        const char* option;
        const char* geometry;
    };
    const Case cases[] = {
        {640, 480, "--aspect-43", "640x480"},        {1280, 1024, "--aspect-43", "720x540"},
        {1920, 1080, "--aspect-43", "1440x1080"},    {640, 480, "--square-pixels", "640x355"},
        {1920, 1080, "--square-pixels", "1440x800"},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight) + c.option;
        SCOPED_TRACE(name);
        XServer x("size-" + name, c.screenWidth, c.screenHeight);
        ASSERT_FALSE(x.Display().empty());
        TempDir dir("size-" + name);
        Child vox1({VOX1_PROGRAM, "--window", c.option}, dir.path, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"},
                   {{"DISPLAY", x.Display()}});
        const std::string window = x.WindowOf(vox1.Pid());
        ASSERT_FALSE(window.empty());
        const std::string geometry = x.Run("xdotool getwindowgeometry " + window);
        EXPECT_NE(geometry.find(std::string("Geometry: ") + c.geometry + "\n"), std::string::npos) << geometry;
        kill(vox1.Pid(), SIGTERM);
        const std::optional<int> status = vox1.Wait(10);
        ASSERT_TRUE(status);
        EXPECT_EQ(WEXITSTATUS(*status), kSigtermExit);
        // Quiet when all is well: nothing at all on standard error.
        EXPECT_EQ(ReadFile(dir.path / "stderr"), "");
    }
}

// A window manager on an X server of the test's own: Debian's openbox, with
// its own settings (none: the defaults it installs), ready once it has
// announced itself on the root window.
class WindowManager {
public:
    WindowManager(const XServer& x, const std::string& name)
        : dir_(name + "-wm"), wm_({"openbox"}, dir_.path, {"XAUTHORITY"}, {{"DISPLAY", x.Display()}})
    {
        ready_ = WaitFor([&] { return x.Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; });
    }
    bool Ready() const { return ready_; }

private:
    TempDir dir_;
    Child wm_;
    bool ready_ = false;
};

// A window as the X server has it: the window itself, the frame's extents
// around it, and whether it is maximised.
struct Shown {
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
    bool maximised = false;
    std::string Geometry() const { return std::to_string(width) + "x" + std::to_string(height); }
    std::string Frame() const { return std::to_string(x - left) + "," + std::to_string(y - top); }
};

std::optional<Shown> ShownWindow(const XServer& x, const std::string& window)
{
    const std::string info = x.Run("xwininfo -id " + window);
    const auto number = [&info](const std::string& label) {
        const size_t at = info.find(label + ":");
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size() + 1);
    };
    Shown shown{number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")};
    const std::string extents = x.Run("xprop -id " + window + " _NET_FRAME_EXTENTS");
    if (std::sscanf(extents.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &shown.left, &shown.right, &shown.top,
                    &shown.bottom)
        != 4) {
        return std::nullopt;
    }
    const std::string state = x.Run("xprop -id " + window + " _NET_WM_STATE");
    shown.maximised = state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos
        && state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
    if (shown.width <= 0) return std::nullopt;
    return shown;
}

// Maximises (1) or restores (0) a window as a desktop's button does: a
// _NET_WM_STATE message to the root window, from a client of the test's own.
std::string MaximiseCommand(const std::string& window, int on)
{
    return "/usr/bin/python3 -c 'import ctypes\n"
           "x = ctypes.CDLL(\"libX11.so.6\")\n"
           "x.XOpenDisplay.restype = ctypes.c_void_p\n"
           "x.XInternAtom.restype = ctypes.c_ulong\n"
           "x.XDefaultRootWindow.restype = ctypes.c_ulong\n"
           "d = ctypes.c_void_p(x.XOpenDisplay(None))\n"
           "atom = lambda name: x.XInternAtom(d, name, 0)\n"
           "ev = (ctypes.c_long * 24)()\n"
           "ev[0] = 33; ev[4] = "
        + window + "; ev[5] = atom(b\"_NET_WM_STATE\"); ev[6] = 32; ev[7] = " + std::to_string(on)
        + "\n"
          "ev[8] = atom(b\"_NET_WM_STATE_MAXIMIZED_VERT\"); ev[9] = atom(b\"_NET_WM_STATE_MAXIMIZED_HORZ\"); ev[10] = 1\n"
          "x.XSendEvent(d, ctypes.c_ulong(x.XDefaultRootWindow(d)), 0, (1 << 19) | (1 << 20), ev)\n"
          "x.XCloseDisplay(d)'";
}

// Under a real window manager, at four screen sizes: the first window is the
// largest whole multiple of the 4:3 view that fits the screen with its frame
// (the largest 4:3 size where not even one does), centred, never off the
// screen; opened again three times it stands where it stood; maximised, it
// comes back maximised, and restored from there it has its old size and place.
TEST(WindowProcess, UnderAWindowManagerTheWindowFitsWithItsFrameAndKeepsItsPlace)
{
    if (!HaveXvfb() || !Installed("openbox") || !Installed("xwininfo") || !Installed("xprop")) {
        GTEST_SKIP() << "Xvfb, xdotool, openbox, xwininfo or xprop is not installed";
    }
    struct Case {
        int screenWidth, screenHeight;
        const char* geometry;   // with openbox's frame of 1, 1, 20 and 5 pixels
    };
    const Case cases[] = {
        {640, 480, "606x454"},
        {1280, 1024, "720x540"},
        {1920, 1080, "720x540"},
        {3840, 2160, "2160x1620"},
    };
    for (const Case& c : cases) {
        const std::string name = "wm-" + std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight);
        SCOPED_TRACE(name);
        XServer x(name, c.screenWidth, c.screenHeight);
        ASSERT_FALSE(x.Display().empty());
        WindowManager wm(x, name);
        ASSERT_TRUE(wm.Ready()) << "openbox did not start";
        TempDir dir(name);
        const fs::path file = dir.path / "config" / "vox1" / "vox1.conf";

        // One run until its window is shown, maximised or not as `maximised`
        // says; `change` then (1 maximise, 0 restore, -1 nothing); the
        // window as shown before the change, and after it where there was
        // one; the window then closed.
        const auto run = [&](bool maximised, int change) {
            Child vox1({VOX1_PROGRAM, "--window"}, dir.path, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"},
                       {{"DISPLAY", x.Display()}, {"SDL_AUDIODRIVER", "dummy"}});
            std::string window;
            std::optional<Shown> before, after;
            EXPECT_TRUE(WaitFor([&] {
                window = x.Run("xdotool search --onlyvisible --pid " + std::to_string(vox1.Pid()));
                window = window.substr(0, window.find('\n'));
                return (!window.empty() && Catches(vox1.Pid(), SIGTERM) && (before = ShownWindow(x, window))
                        && before->maximised == maximised)
                    || vox1.Wait(0);
            }));
            if (before && change >= 0) {
                x.Run(MaximiseCommand(window, change));
                // The program hears of it before it ends.
                WaitFor([&] { return (after = ShownWindow(x, window)) && after->maximised == (change == 1); }, 10);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            // Closed as from its close button: what a slow run does on the way
            // out is not cut short, as a second's grace after a signal would.
            x.Run(kDeleteWindow + window);
            const std::optional<int> status = vox1.Wait();
            EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "not ended by closing it";
            EXPECT_EQ(ReadFile(dir.path / "stderr"), "");
            return std::pair{before, after};
        };

        const std::optional<Shown> first = run(false, -1).first;
        ASSERT_TRUE(first);
        EXPECT_EQ(first->Geometry(), c.geometry);
        EXPECT_FALSE(first->maximised);
        // The frame on the screen, centred.
        const int frameWidth = first->left + first->width + first->right;
        const int frameHeight = first->top + first->height + first->bottom;
        EXPECT_EQ(first->Frame(),
                  std::to_string((c.screenWidth - frameWidth) / 2) + "," + std::to_string((c.screenHeight - frameHeight) / 2));
        EXPECT_LE(frameWidth, c.screenWidth);
        EXPECT_LE(frameHeight, c.screenHeight);
        EXPECT_NE(ReadFile(file).find("\nx=" + std::to_string(first->x - first->left) + "\n"), std::string::npos)
            << ReadFile(file);

        for (int again = 1; again <= 3; ++again) {
            SCOPED_TRACE("opened again, " + std::to_string(again));
            const std::optional<Shown> shown = run(false, -1).first;
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->x, first->x);
            EXPECT_EQ(shown->y, first->y);
            EXPECT_EQ(shown->Geometry(), first->Geometry());
        }

        // Maximised, then opened again: maximised, and restored, as it was.
        const auto [normal, maximised] = run(false, 1);
        ASSERT_TRUE(maximised);
        EXPECT_TRUE(maximised->maximised);
        EXPECT_NE(ReadFile(file).find("\nmaximised=1\n"), std::string::npos) << ReadFile(file);
        const auto [reopened, restored] = run(true, 0);
        ASSERT_TRUE(reopened && restored);
        EXPECT_TRUE(reopened->maximised);
        EXPECT_EQ(reopened->Geometry(), maximised->Geometry());
        EXPECT_FALSE(restored->maximised);
        EXPECT_EQ(restored->Geometry(), first->Geometry());
        EXPECT_EQ(restored->Frame(), first->Frame());
        EXPECT_NE(ReadFile(file).find("\nmaximised=0\n"), std::string::npos) << ReadFile(file);
    }
}

// On Wayland: weston, hosted on an Xvfb of the test's own (whose keyboard is
// its keyboard), and no X display for the program, so SDL's Wayland driver
// it is. At the intro's prompt the program sleeps until something comes:
// it must wake for a key (F12: a screenshot, and its line) and for SIGTERM
// (143), and draws with SDL's renderer, Wayland having no window surface.
TEST(WindowProcess, OnWaylandTheWindowWakesForAKeyAndForSigterm)
{
    if (!HaveXvfb() || !Installed("weston")) GTEST_SKIP() << "Xvfb, xdotool or weston is not installed";
    XServer x("wayland", 1024, 768);
    ASSERT_FALSE(x.Display().empty());
    TempDir runtime("wayland-runtime");
    fs::permissions(runtime.path, fs::perms::owner_all, fs::perm_options::replace);
    const std::string socket = "vox1-test-" + std::to_string(getpid());
    Child weston({"weston", "--backend=x11-backend.so", "--socket=" + socket, "--width=1000", "--height=700", "--idle-time=0"},
                 runtime.path, {"WAYLAND_DISPLAY", "XAUTHORITY"}, {{"DISPLAY", x.Display()}, {"XDG_RUNTIME_DIR", runtime.path}});
    if (!WaitFor([&] { return fs::exists(runtime.path / socket) || weston.Wait(0); })) {
        GTEST_SKIP() << "weston does not start here: " << ReadFile(runtime.path / "stderr");
    }
    if (!fs::exists(runtime.path / socket)) GTEST_SKIP() << "weston does not start here: " << ReadFile(runtime.path / "stderr");
    std::string westonWindow;
    ASSERT_TRUE(WaitFor([&] {
        westonWindow = x.Run("xdotool search --class weston");
        westonWindow = westonWindow.substr(0, westonWindow.find('\n'));
        return !westonWindow.empty();
    }));

    TempDir dir("wayland");
    const fs::path pictures = dir.path / "pictures";
    Child vox1({VOX1_PROGRAM, "--window"}, dir.path, {"DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"},
               {{"XDG_RUNTIME_DIR", runtime.path},
                {"WAYLAND_DISPLAY", socket},
                {"SDL_AUDIODRIVER", "dummy"},
                {"XDG_PICTURES_DIR", pictures.string()}});
    ASSERT_TRUE(WaitFor([&] { return Catches(vox1.Pid(), SIGTERM) || vox1.Wait(0); }));
    // F12 until the window has the keyboard and a frame to take.
    const bool shot = WaitFor([&] {
        x.Run("xdotool mousemove --window " + westonWindow + " 200 200 key F12");
        return WaitFor([&] { return ReadFile(dir.path / "stderr").find("vox1: screenshot ") != std::string::npos; }, 2);
    });
    ASSERT_TRUE(shot) << ReadFile(dir.path / "stderr");
    EXPECT_FALSE(fs::is_empty(pictures / "vox1"));
    ASSERT_EQ(kill(vox1.Pid(), SIGTERM), 0);
    const std::optional<int> status = vox1.Wait();
    ASSERT_TRUE(status) << "still running 30 s after SIGTERM";
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), kSigtermExit);
}

// Without a sound device the window says so once, in one line, only where
// the reader asked for sound on the command line; otherwise nothing. An
// audio driver SDL does not have fails on any machine; its silent one opens.
TEST(WindowProcess, NoSoundIsSaidOnceOnlyWhenSoundWasAskedFor)
{
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    struct Case {
        const char* option;   // null: none
        const char* driver;
        bool said;
    };
    const Case cases[] = {
        {nullptr, "no-such-driver", false},
        {"--sound", "no-such-driver", true},
        {"--mute", "no-such-driver", false},
        {"--sound", "dummy", false},
    };
    XServer x("sound", 1024, 768);
    ASSERT_FALSE(x.Display().empty());
    for (const Case& c : cases) {
        const std::string name = std::string(c.option != nullptr ? c.option : "none") + "-" + c.driver;
        SCOPED_TRACE(name);
        TempDir dir("sound" + name);
        std::vector<std::string> argv{VOX1_PROGRAM, "--window"};
        if (c.option != nullptr) argv.push_back(c.option);
        Child vox1(argv, dir.path, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"},
                   {{"DISPLAY", x.Display()}, {"SDL_AUDIODRIVER", c.driver}});
        const std::string window = x.WindowOf(vox1.Pid());
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(WaitFor([&] { return Catches(vox1.Pid(), SIGTERM); }));
        // Long enough for the intro's first sounds, which open the device
        // where nobody asked.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        kill(vox1.Pid(), SIGTERM);
        const std::optional<int> status = vox1.Wait(10);
        ASSERT_TRUE(status);
        EXPECT_EQ(WEXITSTATUS(*status), kSigtermExit);
        const std::string err = ReadFile(dir.path / "stderr");
        if (!c.said) {
            EXPECT_EQ(err, "");
            continue;
        }
        EXPECT_EQ(err.rfind("vox1: no sound: ", 0), 0U) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.back(), '\n') << err;
        EXPECT_GT(err.size(), std::string("vox1: no sound: \n").size()) << err;
    }
}

}   // namespace

namespace {

// `shot` and `expected` alike but for the menu's ticker row (row 24 of the
// text screen, pixel rows 368 to 383), which moves on with the clock.
bool SameButTheTicker(const Rgb& shot, const Rgb& expected)
{
    if (shot.width != expected.width || shot.height != expected.height) return false;
    const size_t row = static_cast<size_t>(shot.width) * 3;
    for (size_t y = 0; y < static_cast<size_t>(shot.height); ++y) {
        if (y >= 368 && y < 384) continue;
        if (!std::equal(shot.pixels.begin() + y * row, shot.pixels.begin() + (y + 1) * row, expected.pixels.begin() + y * row))
            return false;
    }
    return true;
}

// --issue DIR --watch in the window: an edited title shows in the menu as a
// headless run of the edited issue draws it; an edit that breaks a rule
// leaves the picture as it was and tells its first fault in the window's
// notice (its title, and over a corner, never in a screenshot), which stays
// through F12's own notice and goes when a sound edit is taken.
TEST(WindowProcess, OnXvfbWatchShowsAnEditAndTellsABrokenOneInTheNotice)
{
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    TempDir dir("watch");
    const std::string vox1 = VOX1_PROGRAM;
    Shell("cd " + dir.path.string() + " && " + vox1 + " --new-issue issue > /dev/null && cp -r issue edited");
    const fs::path article = dir.path / "issue" / "articles" / "01.txt";
    ASSERT_TRUE(EditAsEditorsSave(dir.path / "edited" / "articles" / "01.txt", "title: | Welcome|", "title: | Hello, readers|"));
    // What the window must show: the prompt, the menu, the menu with the new
    // title (each run ends where its script does, with 124).
    Shell("cd " + dir.path.string() + " && " + vox1 + " --issue issue --headless --keys '' --screenshots prompt; " + vox1
          + " --issue issue --headless --keys 'Enter wait:6000 snap' --screenshots menu; " + vox1
          + " --issue edited --headless --keys 'Enter wait:6000 snap' --screenshots edited-menu");
    const std::optional<Rgb> prompt = ReadPng(dir.path / "prompt" / "0001.png");
    const std::optional<Rgb> menu = ReadPng(dir.path / "menu" / "0001.png");
    const std::optional<Rgb> edited = ReadPng(dir.path / "edited-menu" / "0001.png");
    ASSERT_TRUE(prompt && menu && edited) << "no headless screenshots";

    XServer x("watch", 1024, 768);
    ASSERT_FALSE(x.Display().empty());
    Child program({vox1, "--issue", "issue", "--watch", "--window"}, dir.path,
                  {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"},
                  {{"DISPLAY", x.Display()}, {"XDG_PICTURES_DIR", (dir.path / "pictures").string()}});
    const std::string window = x.WindowOf(program.Pid());
    ASSERT_FALSE(window.empty());
    const auto title = [&] {
        const std::string name = x.Run("xdotool getwindowname " + window);
        return name.substr(0, name.find('\n'));
    };
    // F12, and the screenshot its line on standard error names.
    const auto shot = [&]() -> std::optional<Rgb> {
        const auto shots = [&] {
            const std::string err = ReadFile(dir.path / "stderr");
            size_t count = 0;
            for (size_t at = 0; (at = err.find("vox1: screenshot ", at)) != std::string::npos; ++at) ++count;
            return count;
        };
        const size_t before = shots();
        x.Run("xdotool key --window " + window + " F12");
        if (!WaitFor([&] { return shots() > before; }, 10)) return std::nullopt;
        const std::string err = ReadFile(dir.path / "stderr");
        const size_t at = err.rfind("vox1: screenshot ") + std::string("vox1: screenshot ").size();
        const fs::path path = err.substr(at, err.find('\n', at) - at);
        std::optional<Rgb> image;
        WaitFor([&] { return (image = ReadPng(path)).has_value(); }, 5);
        return image;
    };
    const auto shows = [&](const Rgb& expected) {
        return WaitFor([&] {
            const std::optional<Rgb> now = shot();
            return now && SameButTheTicker(*now, expected);
        });
    };
    ASSERT_TRUE(shows(*prompt)) << ReadFile(dir.path / "stderr");
    x.Run("xdotool key --window " + window + " Return");
    ASSERT_TRUE(shows(*menu)) << ReadFile(dir.path / "stderr");

    // A sound edit: the new title, at the same entry.
    ASSERT_TRUE(EditAsEditorsSave(article, "title: | Welcome|", "title: | Hello, readers|"));
    EXPECT_TRUE(shows(*edited)) << ReadFile(dir.path / "stderr");

    // A broken one: the menu stays, the fault is told, on standard error and
    // in the notice, which F12's own notice lends its place to for a moment only.
    ASSERT_TRUE(EditAsEditorsSave(article, "title: | Hello, readers|", "title: | " + std::string(60, 'x') + "|"));
    const std::string fault = "issue/articles/01.txt:5: the title is 61 characters";
    ASSERT_TRUE(WaitFor([&] { return ReadFile(dir.path / "stderr").find(fault) != std::string::npos; }))
        << ReadFile(dir.path / "stderr");
    EXPECT_TRUE(WaitFor([&] { return title().rfind("VOX - " + fault, 0) == 0; })) << title();
    const std::optional<Rgb> kept = shot();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(SameButTheTicker(*kept, *edited));
    EXPECT_TRUE(WaitFor([&] { return title().rfind("VOX - " + fault, 0) == 0; })) << title();

    // Mended: the notice goes, the title is the program's again.
    ASSERT_TRUE(EditAsEditorsSave(article, "title: | " + std::string(60, 'x') + "|", "title: | Hello, readers|"));
    EXPECT_TRUE(WaitFor([&] { return title() == "VOX"; })) << title();
    EXPECT_TRUE(shows(*edited));

    kill(program.Pid(), SIGTERM);
    const std::optional<int> status = program.Wait();
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), kSigtermExit);
}

}   // namespace
