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

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/picture_block.h"
#include "frontend/core/host_keys.h"
#include "frontend/core/jump_host.h"
#include "frontend/core/pixel_presenter.h"
#include "frontend/core/reading_place.h"
#include "frontend/core/realtime_host.h"
#include "frontend/core/render.h"
#include "platform/display.h"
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
// Where the reader is: the address fragment ("k/n", "" for the menu) and the article's title.
EM_JS(void, PagePlace, (const char* fragment, const char* title), {
    VoxPage.place(UTF8ToString(fragment), UTF8ToString(title));
});
// The bits a queued key's modifiers go in, and the speaker's pitch, so the
// page writes none of them again.
EM_JS(void, PageConstants, (int shift, int ctrl, int alt, int altGr, int capsLock, int numLock, int repeat, int bellHz), {
    VoxPage.constants({shift, ctrl, alt, altGr, capsLock, numLock, repeat}, bellHz);
});
// A file the program wrote is complete under its name: the page offers it.
EM_JS(void, PageFilePlaced, (const char* name), { VoxPage.placed(UTF8ToString(name)); });
// The address fragment the page was opened with, without its '#'.
EM_JS(void, PageFragment, (char* out, int size), { stringToUTF8(VoxPage.fragment(), out, size); });
// clang-format on

namespace {

// A queued key's bits: the modifiers as the key table packs them, and one
// for a key held down (page.js is told them all at start).
constexpr int kRepeat = 64;
static_assert((kRepeat & (kModShift | kModCtrl | kModAlt | kModAltGr | kModCapsLock | kModNumLock)) == 0);

class WebPresenter final : public PixelPresenter {
public:
    // The mirror's text as it stands now, whatever the settling says (the
    // last screen before the page shows the end).
    void PublishMirror()
    {
        pendingSinceNs_ = kNever;
        if (pendingText_ == mirrored_) return;
        mirrored_ = pendingText_;
        PageMirror(mirrored_.c_str());
    }

private:
    // Reads the page's queued keys; a screen that has stood still long
    // enough goes to the text mirror.
    bool Poll(int64_t nowNs, std::vector<HostKey>& keys) override
    {
        std::array<char, 32> code{};
        for (int packed; (packed = PageNextKey(code.data(), static_cast<int>(code.size()))) >= 0;) {
            const HostModifiers mods = ModifiersFromBits(packed);
            AddHostKey(keys, BrowserKeyFor(code.data(), static_cast<char32_t>(packed >> 8), mods), (packed & kRepeat) != 0);
        }
        if (pendingSinceNs_ != kNever && nowNs >= pendingSinceNs_ + kSettleNs) PublishMirror();
        return false;
    }

    void Speaker(bool on, int64_t /*nowNs*/) override { PageSpeaker(on, kBellHz); }
    void ToggleFullscreen() override { PageToggleFullscreen(); }
    void FilePlaced(const std::string& name) override { PageFilePlaced(name.c_str()); }
    void Screenshot(int64_t /*nowNs*/) override { PageScreenshot(); }

    void Show(const Image& picture, const int* rects, int count, int64_t frame) override
    {
        PagePresent(picture.pixels.data(), picture.width, picture.height, rects, count);
        Follow(ReadPlace(), frame * kFrameNs);
    }

    // The address and the title follow the menu and the pages; the text
    // mirror for screen readers follows every place. A screen that is none
    // of the magazine's places (the intro writing itself, the outro) is
    // read once it has stood still, not at every letter.
    void Follow(const ReadingPlace& place, int64_t nowNs)
    {
        if ((place.kind == ReadingPlace::Menu || place.kind == ReadingPlace::Page) && place != addressed_) {
            addressed_ = place;
            const std::string title = place.kind == ReadingPlace::Page ? ArticleTitle(place.article) : "";
            PagePlace(PlaceFragment(place).c_str(), title.c_str());
        }
        std::string text = ReaderText(place);
        if (text == pendingText_) return;
        pendingText_ = std::move(text);
        if (place.kind == ReadingPlace::Other) {
            pendingSinceNs_ = nowNs;
        } else {
            PublishMirror();
        }
    }

    int64_t NextWake(int64_t /*nowNs*/) override { return pendingSinceNs_ == kNever ? kNever : pendingSinceNs_ + kSettleNs; }

    void Sleep(int64_t ns) override { PageSleep(static_cast<double>(SleepMs(ns))); }

    // The browser paints and delivers keys only between our turns.
    void Yield() override { PageSleep(0); }

    ReadingPlace addressed_;
    std::string pendingText_, mirrored_;
    static constexpr int64_t kSettleNs = 700'000'000;
    int64_t pendingSinceNs_ = kNever;
};

// Tells the page at once when the executable it was given holds no intact
// picture; the program itself stops at the picture keys as it would on a PC.
void CheckExecutable()
{
    std::vector<uint8_t> block;
    std::string fault;
    switch (ReadPictureBlock(PictureSourcePath(), "the module in vox1.js", block, fault)) {
    case PictureState::Intact: return;
    case PictureState::Damaged: fault += "; w and z on the picture page show and save it as it is."; break;
    case PictureState::Missing: fault += "; w and z on the picture page stop with runtime error 100."; break;
    }
    PageNotice(fault.c_str());
}

// Opened at a page's address (#k/n), the program keys its way there on the
// virtual clock at once and the live host takes over at that page; any
// other address starts at the intro.
ProgramExit RunFromAddress(RealTimeHost& host, ProgramFn program)
{
    std::array<char, 64> fragment{};
    PageFragment(fragment.data(), static_cast<int>(fragment.size()));
    const std::optional<PageAddress> address = ParsePageFragment(fragment.data());
    if (!address) return RunOnHost(host, program);
    JumpHost jump(host, KeysToPage(*address), [&host](int64_t nowNs) { host.ContinueClockFrom(nowNs); });
    return RunOnHost(jump, program);
}

}   // namespace

int RunInBrowser(ProgramFn program)
{
    // The runtime starts with every permission masked out, so a file made
    // with mkstemp and then given "the mode an ordinary create would" could
    // not be read back; give it the mask a login shell has.
    ::umask(022);
    PageConstants(kModShift, kModCtrl, kModAlt, kModAltGr, kModCapsLock, kModNumLock, kRepeat, kBellHz);
    CheckExecutable();
    WebPresenter page;
    const ProgramExit end = RunRealTime(page, program, true, RunFromAddress);
    page.PublishMirror();
    PageSpeaker(false, kBellHz);
    PrintProgramEnd(end, false);
    PageEnd(end.code, end.message.c_str(), end.errorText.c_str());
    return end.code;
}
