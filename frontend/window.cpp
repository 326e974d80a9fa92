// window.cpp - the PC in an SDL2 window.
//
// The host sleeps in SDL_WaitEventTimeout until the program's deadline, the
// next frame that is due, or the next blink step; it presents at most one
// frame per 70 Hz retrace period and only when the adapter changed or the
// blink phase moved. Closing the window is Ctrl+Break: the console ends the
// program with exit code 255 at its next key read or output.
#include "frontend/window.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "frontend/window_keys.h"
#include "frontend/window_screen.h"
#include "platform/adapter.h"
#include "platform/display.h"
#include "platform/keyboard.h"

namespace {

// The window and its clock drive the program: whenever it waits for time or a key, the host drains
// SDL events into the keyboard buffer, redraws if something changed, and sleeps until the next
// moment that matters. The screen side keeps one texture of the PC's picture, updates its changed
// rectangles and scales it into the window. Host and screen meet in the frame number, counted in
// retrace periods since the host was made, and in the blink state, which decides whether an idle
// wait needs a timed wake-up. The entry point opens the screen before it makes the host and prints
// the program's messages after the window has gone.
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
constexpr int64_t kForever = -1;   // Sleep until an event, however long
constexpr int kExitNoWindow = 2;

int64_t MonotonicNs()
{
    // The monotonic clock does not jump when the wall clock is set, so deadlines keep their
    // length. The seconds are widened to 64 bits before the multiplication, which would overflow a
    // 32-bit type after about two seconds.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

bool AnyBlinkingCell()
{
    // Bit 7 of an attribute means blinking just while blinking is enabled: 0x8F then blinks and
    // 0x0F does not. With blinking disabled the bit is ignored here and the scan is skipped.
    if (!BlinkEnabled()) return false;
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            if ((CellAt(column, row).attribute & 0x80) != 0) return true;
        }
    }
    return false;
}

class WindowHost final : public Host {
public:
    explicit WindowHost(WindowScreen& screen) : screen_(screen), startNs_(MonotonicNs()) {}

    int64_t NowNs() override { return MonotonicNs() - startNs_; }

    void WaitUntil(int64_t deadlineNs) override
    {
        // Service runs at least once, so a program that polls with deadlines already past still
        // gets its keys read and its screen shown. Each sleep ends at the deadline or the next
        // frame or blink step, whichever is sooner. The clamp to 0 matters because a negative
        // length would mean sleeping until an event.
        for (;;) {
            Service();
            if (BreakPending()) return;   // on its way out: no more sleeping
            const int64_t now = NowNs();
            if (now >= deadlineNs) return;
            Sleep(std::max<int64_t>(0, std::min(deadlineNs, NextWake()) - now));
        }
    }

    void WaitForKey() override
    {
        // The key stays in the buffer; this returns as soon as one is there or a break is pending.
        // With nothing left to draw and nothing blinking, the wait has no timeout at all.
        for (;;) {
            Service();
            if (BiosKeyAvailable() || BreakPending()) return;
            const int64_t wake = NextWake();
            Sleep(wake == kNever ? kForever : std::max<int64_t>(0, wake - NowNs()));
        }
    }

    void DuringOutput() override
    {
        // A program that writes without pausing would otherwise freeze the window. Reading the
        // clock at each output call would be costly, so it is read once in 4096 calls, and events
        // and drawing are handled once the next frame is due.
        constexpr unsigned kCallsBetweenLooks = 4096;
        if (++outputCalls_ % kCallsBetweenLooks != 0) return;
        if (NowNs() >= nextFrameNs_) Service();
    }

private:
    void Service()
    {
        // Events come first, so a redraw or a break they cause is dealt with before the frame is
        // considered.
        SDL_Event event;
        while (SDL_PollEvent(&event)) Handle(event);
        PresentIfDue();
    }

    void Handle(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_QUIT: PressCtrlBreak(); break;
        case SDL_WINDOWEVENT:
            // SDL can send both a close event and a quit event for the last window, so the break
            // may be pressed twice for one close.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) PressCtrlBreak();
            // The picture itself has not changed here, just the surface it sits on, so the
            // existing texture is drawn again without rendering text.
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                screen_.Redraw();
            }
            break;
        case SDL_KEYDOWN: {
            const WindowKey key = WindowKeyFor(event.key.keysym.scancode, event.key.keysym.mod);
            switch (key.kind) {
            case WindowKey::Key: PushKey(key.code); break;   // a full buffer loses it, as on a PC
            case WindowKey::Break: PressCtrlBreak(); break;
            case WindowKey::Fullscreen:
                // Key repeat is ignored, or holding the key would flip the window back and forth.
                if (!event.key.repeat) screen_.ToggleFullscreen();
                break;
            case WindowKey::Screenshot:
                if (!event.key.repeat) {
                    std::string name;
                    const bool written = screen_.Screenshot(name);
                    // The string holds the file's name on success and the reason on failure, so
                    // the result picks the matching format.
                    std::fprintf(stderr, written ? "vox1: screenshot %s\n" : "vox1: %s\n", name.c_str());
                }
                break;
            case WindowKey::None: break;
            }
            break;
        }
        default: break;
        }
    }

    void PresentIfDue()
    {
        const int64_t frame = NowNs() / kFrameNs;
        // The blink phase flips every 16 frames: frames 0 to 15 are phase 0, 16 to 31 are phase 1.
        // A screen with nothing blinking ignores the flip and stays idle.
        const bool blinkMoved = screen_.Blinks() && (frame / 16) % 2 != blinkPhase_;
        // The flag is sticky: a change found too early for a new frame stays noted until it is
        // presented, and NextWake then asks for a wake-up at that frame.
        dirty_ = dirty_ || vga.changes != shownChanges_ || blinkMoved;
        if (!dirty_) return;
        if (frame == lastPresentFrame_) {   // at most one frame per retrace period
            nextFrameNs_ = (frame + 1) * kFrameNs;
            return;
        }
        // The counter and the phase are recorded with the frame that shows them, so later changes
        // to the adapter compare as different and bring another frame.
        shownChanges_ = vga.changes;
        screen_.Present(frame);
        blinkPhase_ = static_cast<int>((frame / 16) % 2);
        lastPresentFrame_ = frame;
        nextFrameNs_ = (frame + 1) * kFrameNs;
        dirty_ = false;
    }

    int64_t NextWake()
    {
        int64_t wake = kNever;
        if (dirty_) wake = nextFrameNs_;
        // The start of the next blink step: at frame 35, 35 / 16 is 2, so the wake-up is at frame
        // 48. This may already lie in the past by the time the caller subtracts the clock, hence
        // the clamping there.
        if (screen_.Blinks()) wake = std::min(wake, (NowNs() / kFrameNs / 16 + 1) * 16 * kFrameNs);
        return wake;
    }

    void Sleep(int64_t ns)
    {
        SDL_Event event;
        int got = 0;
        if (ns < 0) {
            got = SDL_WaitEvent(&event);
        } else {
            // Round up, so the wait does not wake a little early and spin.
            got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min<int64_t>((ns + 999'999) / 1'000'000, 1'000'000)));
        }
        // The wait takes the event off SDL's queue, so it must be handled here or the key would be
        // lost. Whatever else is queued is picked up by the next Service.
        if (got != 0) Handle(event);
    }

    // Borrowed, so the screen must outlive the host; RunInWindow declares it first for that
    // reason.
    WindowScreen& screen_;
    int64_t startNs_;
    uint64_t shownChanges_ = 0;
    // Starts at -1 so that frame 0 does not count as already presented.
    int64_t lastPresentFrame_ = -1;
    int64_t nextFrameNs_ = 0;
    int blinkPhase_ = 0;
    // Starts true so the first screen is drawn even if the adapter has not changed yet.
    bool dirty_ = true;
    unsigned outputCalls_ = 0;
};

}  // namespace

// Gives the centred target rectangle in output pixels. With a 720 by 400 picture in 1920 by 1080,
// the 4:3 case gives 1440 by 1080 at (240, 0), and the whole-multiple case gives scale 2, 1440 by
// 800 at (240, 140). An output too small for scale 1 shrinks the picture in proportion: 600 by 400
// gives 600 by 333 at (0, 33).
SDL_Rect FitPicture(int outWidth, int outHeight, int picWidth, int picHeight, bool aspect43)
{
    int width = 0, height = 0;
    if (aspect43) {
        width = std::min(outWidth, outHeight * 4 / 3);
        height = width * 3 / 4;
    } else if (outWidth >= picWidth && outHeight >= picHeight) {
        const int scale = std::min(outWidth / picWidth, outHeight / picHeight);
        width = picWidth * scale;
        height = picHeight * scale;
    } else {
        width = std::min(outWidth, outHeight * picWidth / picHeight);
        height = width * picHeight / picWidth;
    }
    return {(outWidth - width) / 2, (outHeight - height) / 2, width, height};
}

WindowScreen::~WindowScreen()
{
    // The texture belongs to the renderer and the renderer to the window, so they go in that
    // order. A handle is null if Open or Present did not get as far as making it.
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool WindowScreen::Open(const WindowOptions& options, std::string& error, int width, int height)
{
    aspect43_ = options.aspect43;
    const int pictureWidth = kTextColumns * 9, pictureHeight = aspect43_ ? pictureWidth * 3 / 4 : kTextRows * 16;
    if (width <= 0 || height <= 0) {
        // The largest whole multiple that leaves a fifth of the display free.
        int scale = 1;
        SDL_Rect usable{};
        // For a 720 by 400 picture on a usable 1920 by 1080, scale 2 passes (7200 <= 7680 and 4000
        // <= 4320) and scale 3 fails, so the window opens at 1440 by 800. If SDL cannot tell the
        // bounds, the scale stays 1.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            while (pictureWidth * (scale + 1) * 5 <= usable.w * 4 && pictureHeight * (scale + 1) * 5 <= usable.h * 4) ++scale;
        }
        width = pictureWidth * scale;
        height = pictureHeight * scale;
    }
    // SDL reads this hint when a texture is created, so it has to be set before the first Present.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");   // nearest neighbour
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("VOX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 200);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
    }
    SDL_StopTextInput();   // keys come as scan codes only
    return true;
}

void WindowScreen::Present(int64_t frameNumber)
{
    const std::vector<PixelRect>& changed = screenRenderer_.Render(frameNumber);
    const Image& picture = screenRenderer_.Picture();
    // Whether the other blink phase would look different. Graphics modes have neither a text
    // cursor nor blinking cells.
    blinks_ = !ShowsGraphics() && (Cursor().visible || AnyBlinkingCell());
    // A new picture size needs a new texture, which starts without content and so takes the whole
    // picture; otherwise the changed rectangles are enough.
    if (texture_ == nullptr || textureWidth_ != picture.width || textureHeight_ != picture.height) {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        // 0x00RRGGBB words, exactly what the renderer gives.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, picture.width,
                                     picture.height);
        textureWidth_ = picture.width;
        textureHeight_ = picture.height;
        // The null texture makes Redraw do nothing and the next Present try again.
        if (texture_ == nullptr) return;
        SDL_UpdateTexture(texture_, nullptr, picture.pixels.data(), picture.width * 4);
    } else {
        if (changed.empty()) return;   // the same pixels as on show
        for (const PixelRect& r : changed) {
            const SDL_Rect area{r.x, r.y, r.width, r.height};
            // The pointer is to the rectangle's first pixel, while the pitch is that of the full
            // picture row, so SDL steps over the pixels beside the rectangle. In a 720-wide
            // picture, (18, 32) is pixel 32 * 720 + 18 = 23058.
            SDL_UpdateTexture(texture_, &area, &picture.pixels[static_cast<size_t>(r.y * picture.width + r.x)],
                              picture.width * 4);
        }
    }
    Redraw();
}

void WindowScreen::Redraw()
{
    if (texture_ == nullptr) return;
    int width = 0, height = 0;
    // The output size is in real pixels, which on a high-DPI display can exceed the window's own
    // size.
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const SDL_Rect target = FitPicture(width, height, textureWidth_, textureHeight_, aspect43_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // SDL does not promise the old contents after a present, so the whole output is painted each
    // time, bars included.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void WindowScreen::ToggleFullscreen()
{
    // The state is read back from SDL instead of being kept here, so it cannot drift from the
    // window's real one. The desktop flag includes the plain fullscreen bit, so either form counts
    // as full.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Redraw();
}

bool WindowScreen::Screenshot(std::string& nameOrError)
{
    // This is the renderer's picture at its own size, without the window's scaling or bars.
    const Image& picture = screenRenderer_.Picture();
    if (picture.pixels.empty()) {
        nameOrError = "no screen to take a picture of yet";
        return false;
    }
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "vox1-%04d.png", n);
        struct stat info{};
        // The lowest free number is used: with 0001 and 0003 present, the next file is 0002.
        if (stat(name, &info) == 0) continue;
        std::string error;
        if (!WritePng(name, picture, error)) {
            nameOrError = error;
            return false;
        }
        nameOrError = name;
        return true;
    }
    nameOrError = "every screenshot name from vox1-0001.png to vox1-9999.png is taken";
    return false;
}

bool WindowScreen::ReadBack(Image& out)
{
    int width = 0, height = 0;
    // Reads the renderer's output as scaled, bars included, unlike Screenshot. If the size cannot
    // be had, the caller's image is left untouched.
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width * height), 0);
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, out.pixels.data(), width * 4) == 0;
}

bool WindowAvailable()
{
    // An empty variable counts as unset. This looks at the environment alone, so opening the
    // window can still fail afterwards.
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

int RunInWindow(ProgramFn program, const WindowOptions& options)
{
#if defined(__SANITIZE_ADDRESS__)
    // The display libraries SDL loads keep allocations for the life of the
    // process; a sanitizer build should not report them as our leaks.
    __lsan_disable();
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "vox1: cannot open a window here (%s); try --terminal\n", SDL_GetError());
        return kExitNoWindow;
    }
    ProgramExit end;
    {
        WindowScreen screen;
        std::string error;
        if (!screen.Open(options, error)) {
            std::fprintf(stderr, "vox1: %s; try --terminal\n", error.c_str());
            SDL_Quit();
            return kExitNoWindow;
        }
        WindowHost host(screen);
        end = RunOnHost(host, program);
    }
    // The block above has ended, so the window and its renderer are already destroyed when SDL
    // shuts down.
    SDL_Quit();
    // Written by length, so a zero byte in the message does not cut it short and no newline is
    // added.
    std::fwrite(end.message.data(), 1, end.message.size(), stdout);
    if (!end.errorText.empty()) std::fputs(end.errorText.c_str(), stderr);
    return end.code;
}
