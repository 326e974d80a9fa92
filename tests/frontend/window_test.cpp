// The window shows the very pixels of the headless screenshots: the menu is
// run headless, and at each snapshot the same moment is presented in a
// window on SDL's offscreen driver and read back, once through SDL's
// renderer and once drawn on the window's surface. The window is the
// module's, driven through its table as the program drives it.
#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/program.h"
#include "frontend/core/realtime_host.h"
#include "frontend/core/render.h"
#include "frontend/headless/headless.h"
#include "frontend/window/notice.h"
#include "frontend/window/screen.h"
#include "frontend/window/size.h"
#include "platform/adapter.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "tests/frontend/window_module.h"

namespace {

namespace fs = std::filesystem;

// Passes every wait on to the headless host and, whenever that host has
// just written a screenshot, presents the same moment in the window.
class SameMoment final : public Host {
public:
    SameMoment(Host& inner, TestWindow& screen, fs::path dir) : inner_(inner), screen_(screen), dir_(std::move(dir)) { }

    int64_t NowNs() override { return inner_.NowNs(); }
    void WaitUntil(int64_t deadlineNs) override
    {
        Checked([&] { inner_.WaitUntil(deadlineNs); });
    }
    void WaitForKey() override
    {
        Checked([&] { inner_.WaitForKey(); });
    }
    void KeyLook() override
    {
        Checked([&] { inner_.KeyLook(); });
    }
    void KeyIdle() override
    {
        Checked([&] { inner_.KeyIdle(); });
    }
    void DuringOutput() override { inner_.DuringOutput(); }

    std::vector<Image> shown;

private:
    // A snapshot can be the last thing a wait does before the run ends.
    template <typename Wait> void Checked(Wait wait)
    {
        try {
            wait();
        } catch (const ProgramExit&) {
            Check();
            throw;
        }
        Check();
    }

    void Check()
    {
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(dir_)) files += entry.path().extension() == ".png";
        while (shown.size() < files) {
            screen_.Present(inner_.NowNs() / kFrameNs);
            Image image;
            EXPECT_TRUE(screen_.ReadBack(image)) << SDL_GetError();
            shown.push_back(std::move(image));
        }
    }

    Host& inner_;
    TestWindow& screen_;
    fs::path dir_;
};

TestWindow* theScreen = nullptr;
SameMoment* theWatcher = nullptr;
fs::path theDir;

void WatchedMagazine()
{
    static std::unique_ptr<SameMoment> watcher;
    watcher = std::make_unique<SameMoment>(CurrentHost(), *theScreen, theDir);
    theWatcher = watcher.get();
    SetHost(theWatcher);
    RunMagazine();
}

Image ReadPng(const fs::path& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Image image;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return image;
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) return image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        image.pixels.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
    }
    return image;
}

class Window : public testing::TestWithParam<WindowScreen::Presentation> { };

TEST_P(Window, MenuFramesMatchTheHeadlessScreenshotsPixelForPixel)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();   // what the display libraries keep for the life of the process
#endif
    theDir = fs::temp_directory_path() / ("vox1-window-test-" + std::to_string(getpid()));
    fs::remove_all(theDir);
    fs::create_directories(theDir);
    {
        // 1500x850 holds the 720x400 screen twice over, centred with a black border.
        TestWindow screen(1500, 850, GetParam());
        ASSERT_TRUE(screen.Open()) << screen.Error();
        EXPECT_EQ(screen.OnSurface(), GetParam() == WindowScreen::Presentation::Surface);
        theScreen = &screen;

        HeadlessOptions options;
        options.script = "Enter snap Down snap Down Down snap";
        options.screenshotDir = theDir.string();
        const HeadlessResult result = RunHeadless(options, WatchedMagazine);
        ASSERT_EQ(result.exitStatus, kScriptEndStatus) << result.error;
        ASSERT_GE(theWatcher->shown.size(), 3u);

        const SDL_Rect target = FitPicture(1500, 850, 720, 400, false);
        ASSERT_EQ(target.w, 1440);
        ASSERT_EQ(target.x, 30);
        for (size_t n = 0; n < 3; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "%04zu.png", n + 1);
            const Image expected = ReadPng(theDir / name);
            const Image& got = theWatcher->shown[n];
            ASSERT_EQ(expected.width, 720);
            ASSERT_EQ(got.width, 1500);
            ASSERT_EQ(got.height, 850);
            size_t wrong = 0;
            for (int y = 0; y < got.height; ++y) {
                for (int x = 0; x < got.width; ++x) {
                    const bool inside = x >= target.x && x < target.x + target.w && y >= target.y && y < target.y + target.h;
                    const uint32_t want
                        = inside ? expected.pixels[static_cast<size_t>(((y - target.y) / 2) * 720 + (x - target.x) / 2)] : 0;
                    wrong += (got.pixels[static_cast<size_t>(y * got.width + x)] & 0xFFFFFF) != want;
                }
            }
            EXPECT_EQ(wrong, 0u) << "snapshot " << n + 1;
        }
        theScreen = nullptr;
    }
    fs::remove_all(theDir);
}

// After the window changes size the next frame shows the whole picture at
// its new place, even before the host's redraw for the size change.
TEST_P(Window, AfterAResizeFramesAreWholeAtTheNewPlace)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    {
        PowerOn();
        PokeB(kSegmentColourText, 0, 'A');
        TestWindow screen(1500, 850, GetParam());
        ASSERT_TRUE(screen.Open()) << screen.Error();
        screen.Present(0);
        SDL_SetWindowSize(screen.Window(), 800, 450);
        SDL_PumpEvents();
        PokeB(kSegmentColourText, 2 * (24 * 80 + 79), 'Z');
        screen.Present(1);

        Image expected, got;
        RenderScreen(expected, 1);
        ASSERT_TRUE(screen.ReadBack(got)) << SDL_GetError();
        ASSERT_EQ(got.width, 800);
        ASSERT_EQ(got.height, 450);
        size_t wrong = 0;
        for (int y = 0; y < got.height; ++y) {
            for (int x = 0; x < got.width; ++x) {
                const bool inside = x >= 40 && x < 760 && y >= 25 && y < 425;
                const uint32_t want = inside ? expected.pixels[static_cast<size_t>((y - 25) * 720 + x - 40)] : 0;
                wrong += (got.pixels[static_cast<size_t>(y * got.width + x)] & 0xFFFFFF) != want;
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// The picture at 4:3 through the sharp view: prescaled by the largest whole
// factors that fit, nearest neighbour, then filtered linearly to the window,
// as a reference built in those two steps shows it (within rounding).
TEST_P(Window, FourToThreeIsTheWholeMultipleFilteredLinearly)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    // Mesa's desktop OpenGL, once it has drawn into a texture, leaves the
    // process in a state the leak checker's thread tracer trips over at exit;
    // its GLES driver draws the same and does not.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    PowerOn();
    std::mt19937 random(14);
    for (int cell = 0; cell < 80 * 25; ++cell) {
        PokeB(kSegmentColourText, static_cast<uint16_t>(2 * cell), static_cast<uint8_t>(random() % 256));
        PokeB(kSegmentColourText, static_cast<uint16_t>(2 * cell + 1), static_cast<uint8_t>(random() % 128));
    }
    Image picture;
    RenderScreen(picture, 0);
    for (const auto& [width, height] : {std::pair{720, 540}, std::pair{1440, 1080}, std::pair{1600, 1200}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        TestWindow screen(width, height, GetParam(), true);
        ASSERT_TRUE(screen.Open()) << screen.Error();
        screen.Present(0);
        Image got;
        ASSERT_TRUE(screen.ReadBack(got)) << SDL_GetError();
        ASSERT_EQ(got.width, width);
        ASSERT_EQ(got.height, height);

        // Step one: whole multiples, each picture pixel kx by ky times.
        const int kx = width / 720, ky = height / 400;
        const int pw = 720 * kx, ph = 400 * ky;
        std::vector<uint32_t> prescaled(static_cast<size_t>(pw * ph));
        for (int y = 0; y < ph; ++y) {
            for (int x = 0; x < pw; ++x) {
                prescaled[static_cast<size_t>(y * pw + x)] = picture.pixels[static_cast<size_t>((y / ky) * 720 + x / kx)];
            }
        }
        // Step two: linear filtering, pixel centres at half pixels, edges held.
        const auto sample = [&](int out, int in, int i, int& a, int& b, double& t) {
            const double v = (i + 0.5) * in / out - 0.5;
            a = std::clamp(static_cast<int>(std::floor(v)), 0, in - 1);
            b = std::min(a + 1, in - 1);
            t = v < 0 ? 0 : v - std::floor(v);
        };
        size_t wrong = 0;
        for (int y = 0; y < height; ++y) {
            int ya = 0, yb = 0;
            double ty = 0;
            sample(height, ph, y, ya, yb, ty);
            for (int x = 0; x < width; ++x) {
                int xa = 0, xb = 0;
                double tx = 0;
                sample(width, pw, x, xa, xb, tx);
                const uint32_t shown = got.pixels[static_cast<size_t>(y * width + x)];
                for (int shift = 0; shift <= 16; shift += 8) {
                    const auto c = [&](int px, int py) { return prescaled[static_cast<size_t>(py * pw + px)] >> shift & 0xFF; };
                    const double top = c(xa, ya) * (1 - tx) + c(xb, ya) * tx;
                    const double bottom = c(xa, yb) * (1 - tx) + c(xb, yb) * tx;
                    const double want = top * (1 - ty) + bottom * ty;
                    if (std::abs(static_cast<double>(shown >> shift & 0xFF) - want) > 4) {
                        ++wrong;
                        break;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

// F12's notice: on the window, in a black strip beside the picture where
// one holds it and over the picture where none does, in fullscreen too; in
// the saved screenshot never. Two seconds on, the window shows the picture
// alone again.
TEST_P(Window, TheScreenshotNoticeShowsOnTheWindowAndNotInTheScreenshot)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    const fs::path dir = fs::temp_directory_path() / ("vox1-notice-test-" + std::to_string(getpid()));
    struct Case {
        const char* name;
        int width, height;
        bool fullscreen;
        bool besideThePicture;   // else over it
    };
    const Case cases[] = {
        {"a strip below", 1440, 1000, false, true},
        {"no room", 720, 400, false, false},
        {"fullscreen", 720, 400, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        setenv("XDG_PICTURES_DIR", dir.c_str(), 1);
        PowerOn();
        for (int cell = 0; cell < 80 * 25; ++cell) {
            PokeB(kSegmentColourText, static_cast<uint16_t>(2 * cell), static_cast<uint8_t>('A' + cell % 26));
            PokeB(kSegmentColourText, static_cast<uint16_t>(2 * cell + 1), static_cast<uint8_t>(0x10 + cell % 7));
        }
        // Fullscreen from the start: SDL's offscreen driver keeps a GL
        // surface at the size it was made.
        TestWindow screen(c.width, c.height, GetParam(), false, false, c.fullscreen);
        ASSERT_TRUE(screen.Open()) << screen.Error();
        const std::unique_ptr<Presenter> presenter = MakeWindowPresenter(Module());
        std::vector<HostKey> keys;
        presenter->Present(0);
        testing::internal::CaptureStderr();
        presenter->Screenshot(0);
        const std::string said = testing::internal::GetCapturedStderr();

        fs::path saved;
        for (const auto& entry : fs::directory_iterator(dir / "vox1")) saved = entry.path();
        ASSERT_FALSE(saved.empty()) << said;
        Image frame;
        RenderScreen(frame, 0);
        const Image png = ReadPng(saved);
        EXPECT_EQ(png.width, frame.width);
        EXPECT_TRUE(png.pixels == frame.pixels) << "the screenshot is not the picture alone";

        Image got;
        ASSERT_TRUE(screen.ReadBack(got)) << SDL_GetError();
        SDL_Rect display{};
        ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
        if (c.fullscreen) {
            ASSERT_EQ(got.width, display.w);
            ASSERT_EQ(got.height, display.h);
        } else {
            ASSERT_EQ(got.width, c.width);
            ASSERT_EQ(got.height, c.height);
        }
        const SDL_Rect target = FitPicture(got.width, got.height, 720, 400, false);
        const Image notice = NoticeImage("screenshot saved: " + saved.string());
        const int scale = NoticeScale(got.height);
        const SDL_Rect at = NoticePlace(got.width, got.height, target, notice.width * scale, notice.height * scale, 4 * scale);
        SDL_Rect common{};
        EXPECT_EQ(SDL_IntersectRect(&at, &target, &common) == SDL_FALSE, c.besideThePicture);
        EXPECT_GE(at.x, 0);
        EXPECT_LE(at.x + at.w, got.width);
        EXPECT_LE(at.y + at.h, got.height);

        // The notice where NoticePlace puts it, the picture and black elsewhere.
        const auto wrongPixels = [&](const Image& shown, bool withNotice) {
            size_t wrong = 0;
            for (int y = 0; y < shown.height; ++y) {
                for (int x = 0; x < shown.width; ++x) {
                    uint32_t want = 0;
                    const bool inNotice = x >= at.x && x < at.x + at.w && y >= at.y && y < at.y + at.h;
                    if (withNotice && inNotice) {
                        want = notice.pixels[static_cast<size_t>((y - at.y) / scale * notice.width + (x - at.x) / scale)];
                    } else if (x >= target.x && x < target.x + target.w && y >= target.y && y < target.y + target.h) {
                        const int k = target.w / 720;
                        want = frame.pixels[static_cast<size_t>((y - target.y) / k * 720 + (x - target.x) / k)];
                    }
                    wrong += (shown.pixels[static_cast<size_t>(y * shown.width + x)] & 0xFFFFFF) != want;
                }
            }
            return wrong;
        };
        EXPECT_EQ(wrongPixels(got, true), 0u);

        presenter->Poll(1'999'000'000, keys);
        ASSERT_TRUE(screen.ReadBack(got));
        EXPECT_EQ(wrongPixels(got, true), 0u) << "gone before two seconds";
        presenter->Poll(2'000'000'000, keys);
        ASSERT_TRUE(screen.ReadBack(got));
        EXPECT_EQ(wrongPixels(got, false), 0u) << "still there after two seconds";
    }
    unsetenv("XDG_PICTURES_DIR");
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Presentations, Window,
                         testing::Values(WindowScreen::Presentation::Renderer, WindowScreen::Presentation::Surface),
                         [](const testing::TestParamInfo<WindowScreen::Presentation>& param) {
                             return param.param == WindowScreen::Presentation::Surface ? "Surface" : "Renderer";
                         });

TEST(FitPicture, WholeMultiplesByDefaultAndFourToThreeOnRequest)
{
    const auto eq = [](SDL_Rect a, SDL_Rect b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };
    EXPECT_TRUE(eq(FitPicture(720, 400, 720, 400, false), {0, 0, 720, 400}));
    EXPECT_TRUE(eq(FitPicture(1439, 900, 720, 400, false), {359, 250, 720, 400}));
    EXPECT_TRUE(eq(FitPicture(1920, 1080, 320, 200, false), {160, 40, 1600, 1000}));
    EXPECT_TRUE(eq(FitPicture(640, 300, 720, 400, false), {50, 0, 540, 300}));   // too small: shrunk to fit
    EXPECT_TRUE(eq(FitPicture(1920, 1080, 720, 400, true), {240, 0, 1440, 1080}));
    EXPECT_TRUE(eq(FitPicture(800, 1000, 320, 200, true), {0, 200, 800, 600}));
}

}   // namespace

namespace {

// The first size of the window for a usable area: whole multiples of the
// picture where one fits, else the largest that fits, never larger.
TEST(FirstWindowSize, LargestSharpSizeInsideTheArea)
{
    struct Case {
        int width, height;
        bool aspect43;
        WindowSize expected;
    };
    const Case cases[] = {
        {1920, 1080, true, {1440, 1080}}, {1920, 1053, true, {720, 540}},
        {1280, 1024, true, {720, 540}},   {640, 480, true, {640, 480}},
        {3840, 2160, true, {2880, 2160}}, {600, 200, true, {266, 199}},
        {1920, 1080, false, {1440, 800}}, {640, 480, false, {640, 355}},
        {720, 400, false, {720, 400}},    {0, 0, true, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.aspect43 ? " 4:3" : " square"));
        const WindowSize size = FirstWindowSize(c.width, c.height, c.aspect43);
        EXPECT_EQ(size, c.expected) << size.width << "x" << size.height;
        EXPECT_LE(size.width, std::max(1, c.width));
        EXPECT_LE(size.height, std::max(1, c.height));
    }
}

// Where there is no sound card, the module's speaker going on and off says
// nothing on standard error (ALSA's library would, in nine lines).
TEST(WindowSpeakerQuiet, NoSoundCardPrintsNothing)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const fs::path file = fs::temp_directory_path() / ("vox1-quiet-" + std::to_string(getpid()));
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    dup2(out, STDERR_FILENO);
    bool opened = false;
    {
        TestWindow window(720, 400, WindowScreen::Presentation::Surface);
        opened = window.Open();
        if (opened) {
            Module().sound(1);
            Module().sound(0);
        }
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(out);
    std::ifstream in(file);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    ASSERT_TRUE(opened);
    EXPECT_EQ(said, "");
}

// Both tables are filled in whole: an entry left out of the module's
// initialisers would be a null the program calls.
TEST(WindowTable, EveryEntryOfBothTablesIsFilledIn)
{
    const Vox1WindowTable& t = Module();
    EXPECT_EQ(t.version, kWindowTableVersion);
    const void* entries[] = {reinterpret_cast<const void*>(t.open),        reinterpret_cast<const void*>(t.close),
                             reinterpret_cast<const void*>(t.present),     reinterpret_cast<const void*>(t.notice),
                             reinterpret_cast<const void*>(t.poll),        reinterpret_cast<const void*>(t.display_fd),
                             reinterpret_cast<const void*>(t.sleep),       reinterpret_cast<const void*>(t.sound),
                             reinterpret_cast<const void*>(t.sound_check), reinterpret_cast<const void*>(t.fullscreen),
                             reinterpret_cast<const void*>(t.placement)};
    static_assert(std::size(entries) == kWindowTableEntries);
    for (size_t i = 0; i < std::size(entries); ++i) EXPECT_NE(entries[i], nullptr) << "entry " << i;
    const Vox1WindowTestTable& tests = TestTable();
    EXPECT_EQ(tests.version, kWindowTableVersion);
    EXPECT_NE(tests.read_back, nullptr);
    EXPECT_NE(tests.on_surface, nullptr);
    EXPECT_NE(tests.native_window, nullptr);
}

// SDL's offscreen display has no descriptor: the program waits in the
// module's sleep; and whatever has come already is said as ready, so no
// wait starts over an event that would not make a descriptor readable.
TEST(WindowTable, TheDisplaysDescriptorIsNoneOffscreenAndReadyWhenSomethingHasCome)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();   // what the display libraries keep for the life of the process
#endif
    TestWindow window(720, 400, WindowScreen::Presentation::Surface);
    ASSERT_TRUE(window.Open()) << window.Error();
    Vox1WindowEvent events[16];
    while (Module().poll(events, 16) > 0) { }
    EXPECT_EQ(Module().display_fd(), -1);
    SDL_Event nudge{};
    nudge.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&nudge), 1);
    EXPECT_EQ(Module().display_fd(), kVox1DisplayReady);
    while (Module().poll(events, 16) > 0) { }
    EXPECT_EQ(Module().display_fd(), -1);
}

}   // namespace
