// web.cpp - the PC on a web page.
//
// The program runs as it does everywhere, one thread waiting a lot; every
// wait here hands control back to the browser (ASYNCIFY unwinds the stack
// and rewinds it when the page resolves the wait), so the page stays live
// and an idle menu costs next to nothing. The page (page.js, the VoxPage
// object) wakes a sleeping wait early when a key arrives. Frames go to the
// page at most once per 70 Hz retrace period and only when the adapter
// changed or the blink phase moved (the frame pacer's rule); the page
// paints the changed bands at its next animation frame. The PC's speaker
// goes to the page as on and off; the page plays the tone.
#include "frontend/web/web.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "frontend/core/host_keys.h"
#include "frontend/core/realtime_host.h"
#include "frontend/core/render.h"
#include "platform/codepage.h"
#include "platform/display.h"
#include "platform/dosfile.h"
#include "platform/keyboard.h"
#include "platform/picture_block.h"
#include "platform/speaker.h"

// The page's side of the seam. Pointers are byte offsets into the module's memory.
// clang-format off
EM_JS(void, PagePresent, (const uint32_t* pixels, int width, int height, const int* rects, int count), {
    VoxPage.present(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height,
                    HEAP32.slice(rects >> 2, (rects >> 2) + count * 4));
});
// The next queued key: its KeyboardEvent.code into `code`; gives
// modifiers | typed character << 8, or -1 when the queue is empty.
EM_JS(int, PageNextKey, (char* code, int size), {
    const key = VoxPage.nextKey();
    if (!key) return -1;
    stringToUTF8(key.code, code, size);
    return key.mods | key.typed << 8;
});
// Sleeps `ms` milliseconds (below 0: until a key), ending early for a key.
EM_ASYNC_JS(void, PageSleep, (double ms), { await VoxPage.sleep(ms); });
EM_JS(void, PageMirror, (const char* text), { VoxPage.mirror(UTF8ToString(text)); });
EM_JS(void, PageNotice, (const char* sentence), { VoxPage.notice(UTF8ToString(sentence)); });
EM_JS(void, PageEnd, (int code, const char* out, const char* err), {
    VoxPage.end(code, UTF8ToString(out), UTF8ToString(err));
});
EM_JS(void, PageToggleFullscreen, (), { VoxPage.toggleFullscreen(); });
// The PC's speaker on or off: the bell's square wave at `hz`.
EM_JS(void, PageSpeaker, (bool on, int hz), { VoxPage.speaker(on, hz); });
EM_JS(void, PageScreenshot, (), { VoxPage.screenshot(); });
// clang-format on

namespace {

// The modifier bits of a queued key, as page.js packs them.
enum : int { kShift = 1, kCtrl = 2, kAlt = 4, kAltGr = 8, kCapsLock = 16, kNumLock = 32, kRepeat = 64 };

using ScreenCodes = std::array<uint8_t, kTextColumns * kTextRows>;

ScreenCodes CurrentCodes()
{
    ScreenCodes codes{};
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            codes[static_cast<size_t>(row * kTextColumns + column)] = CellAt(column, row).character;
        }
    }
    return codes;
}

// The text screen as 25 lines of Unicode, trailing blanks dropped.
std::string ScreenText(const ScreenCodes& codes)
{
    std::string text;
    for (int row = 0; row < kTextRows; ++row) {
        std::string line;
        size_t kept = 0;
        for (int column = 0; column < kTextColumns; ++column) {
            const uint8_t code = codes[static_cast<size_t>(row * kTextColumns + column)];
            line += CodePageUtf8(code);
            if (code != 0x00 && code != 0x20 && code != 0xFF) kept = line.size();
        }
        line.resize(kept);
        text += line + '\n';
    }
    return text;
}

// Whether `after` differs from `before` only by a ticker's step: within one
// row, the changed stretch shows what stood one column to its right.
bool OnlyTickerStep(const ScreenCodes& before, const ScreenCodes& after)
{
    int changedRow = -1;
    for (int row = 0; row < kTextRows; ++row) {
        const uint8_t* was = &before[static_cast<size_t>(row * kTextColumns)];
        const uint8_t* now = &after[static_cast<size_t>(row * kTextColumns)];
        int first = 0, last = kTextColumns - 1;
        while (first < kTextColumns && was[first] == now[first]) ++first;
        if (first == kTextColumns) continue;
        if (changedRow >= 0) return false;
        changedRow = row;
        while (was[last] == now[last]) --last;
        for (int column = first; column < last; ++column) {
            if (now[column] != was[column + 1]) return false;
        }
    }
    return changedRow >= 0;
}

class WebPresenter final : public Presenter {
private:
    // Reads the page's queued keys; a ticker row that has stood still long
    // enough goes to the text mirror.
    bool Poll(int64_t nowNs, std::vector<HostKey>& keys) override
    {
        std::array<char, 32> code{};
        for (int packed; (packed = PageNextKey(code.data(), static_cast<int>(code.size()))) >= 0;) {
            HostModifiers mods;
            mods.shift = (packed & kShift) != 0;
            mods.ctrl = (packed & kCtrl) != 0;
            mods.alt = (packed & kAlt) != 0;
            mods.altGr = (packed & kAltGr) != 0;
            mods.capsLock = (packed & kCapsLock) != 0;
            mods.numLock = (packed & kNumLock) != 0;
            const bool repeat = (packed & kRepeat) != 0;
            const HostKey key = BrowserKeyFor(code.data(), static_cast<char32_t>(packed >> 8), mods);
            const bool own = key.kind == HostKey::Fullscreen || key.kind == HostKey::Screenshot;
            if (!(own && repeat)) keys.push_back(key);
        }
        if (tickerMovedNs_ != kNever && nowNs >= tickerMovedNs_ + kSettleNs) PublishMirror(*mirrored_);
        return false;
    }

    void Speaker(bool on, int64_t /*nowNs*/) override { PageSpeaker(on, kBellHz); }
    void ToggleFullscreen() override { PageToggleFullscreen(); }
    void Screenshot(int64_t /*nowNs*/) override { PageScreenshot(); }

    bool Present(int64_t frame) override
    {
        const std::vector<PixelRect>& changed = renderer_.Render(frame);
        const bool graphics = ShowsGraphics();
        if (!changed.empty()) {
            rects_.clear();
            for (const PixelRect& r : changed) rects_.insert(rects_.end(), {r.x, r.y, r.width, r.height});
            const Image& picture = renderer_.Picture();
            PagePresent(picture.pixels.data(), picture.width, picture.height, rects_.data(),
                        static_cast<int>(changed.size()));
        }
        UpdateMirror(graphics, frame * kFrameNs);
        return renderer_.Blinks();
    }

    // The text mirror for screen readers follows every change but a
    // ticker's step; a row that scrolled in is read once it stands still
    // (the menu's ticker never does).
    void UpdateMirror(bool graphics, int64_t nowNs)
    {
        if (graphics) {
            if (!mirrorGraphics_) PageMirror("");
            mirrorGraphics_ = true;
            tickerMovedNs_ = kNever;
            return;
        }
        const ScreenCodes codes = CurrentCodes();
        const bool fresh = mirrorGraphics_ || !mirrored_;
        if (!fresh && codes == *mirrored_) return;
        if (!fresh && OnlyTickerStep(*mirrored_, codes)) {
            mirrored_ = codes;
            tickerMovedNs_ = nowNs;
            return;
        }
        PublishMirror(codes);
    }

    void PublishMirror(const ScreenCodes& codes)
    {
        mirrored_ = codes;
        mirrorGraphics_ = false;
        tickerMovedNs_ = kNever;
        PageMirror(ScreenText(codes).c_str());
    }

    int64_t NextWake(int64_t /*nowNs*/) override
    {
        return tickerMovedNs_ == kNever ? kNever : tickerMovedNs_ + kSettleNs;
    }

    void Sleep(int64_t ns) override
    {
        // Round up, so the wait does not wake a little early and spin.
        PageSleep(ns < 0 ? -1.0 : static_cast<double>((ns + 999'999) / 1'000'000));
    }

    // The browser paints and delivers keys only between our turns.
    void Yield() override { PageSleep(0); }

    ScreenRenderer renderer_;
    std::vector<int> rects_;
    std::optional<ScreenCodes> mirrored_;
    bool mirrorGraphics_ = false;
    static constexpr int64_t kSettleNs = 700'000'000;
    int64_t tickerMovedNs_ = kNever;
};

// Tells the page at once when the executable it was given holds no intact
// picture; the program itself stops at the picture keys as it would on a PC.
void CheckExecutable()
{
    std::vector<uint8_t> block;
    std::string fault;
    switch (ReadPictureBlock(PictureSourcePath(), "vox1.wasm", block, fault)) {
    case PictureState::Intact: return;
    case PictureState::Damaged: fault += "; w and z on the picture page show and save it as it is."; break;
    case PictureState::Missing: fault += "; w and z on the picture page stop with runtime error 100."; break;
    }
    PageNotice(fault.c_str());
}

}  // namespace

int RunInBrowser(ProgramFn program)
{
    // The runtime starts with every permission masked out, so a file made
    // with mkstemp and then given "the mode an ordinary create would" could
    // not be read back; give it the mask a login shell has.
    ::umask(022);
    CheckExecutable();
    WebPresenter page;
    const ProgramExit end = RunRealTime(page, program, true);
    PageSpeaker(false, kBellHz);
    std::fwrite(end.message.data(), 1, end.message.size(), stdout);
    std::fflush(stdout);
    PageEnd(end.code, end.message.c_str(), end.errorText.c_str());
    return end.code;
}
