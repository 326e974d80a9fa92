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

#include "content/issue.h"
#include "content/layout.h"
#include "content/picture_block.h"
#include "frontend/core/host_keys.h"
#include "frontend/core/jump_host.h"
#include "frontend/core/pixel_presenter.h"
#include "frontend/core/reading_place.h"
#include "frontend/core/realtime_host.h"
#include "frontend/core/render.h"
#include "platform/codepage.h"
#include "platform/display.h"
#include "platform/speaker.h"

// The page's side of the seam. Pointers are byte offsets into the module's memory.
// clang-format off
EM_JS(void, PagePresent, (const uint32_t* pixels, int width, int height, const int* rects, int count), {
    VoxPage.present(HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height), width, height,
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
// The picture at the end of the module is not whole ("damaged": its bytes,
// "missing": its header): the page says so in the edition's words, and
// gives `detail` to the console.
EM_JS(void, PagePictureFault, (const char* kind, const char* detail), {
    VoxPage.pictureFault(UTF8ToString(kind), UTF8ToString(detail));
});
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
// Where the reader is, as the screen shows it (ReadingPlace's kind, article,
// page and pages, whether the page answers the picture keys), and, on a
// page, its words for the page's reading view as JSON; given at each change.
EM_JS(void, PageWhere, (int kind, int article, int page, int pages, bool picture, const char* words), {
    VoxPage.where({kind, article, page, pages, picture}, UTF8ToString(words));
});
// Where the menu writes its entries and how many pages each article has,
// given once at start: a tap on an entry's row opens it, and an address
// the reader goes to names a page or nothing.
EM_JS(void, PageLayout, (int firstEntryRow, int entries, int columns, int rows, const int* pages), {
    const counts = Array.from(HEAP32.subarray(pages >> 2, (pages >> 2) + entries));
    VoxPage.layout({firstEntryRow, entries, columns, rows, pages: counts});
});
// How many characters the password prompt shows typed (its stars).
EM_JS(void, PageTyped, (int count), { VoxPage.typed(count); });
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

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += ' ';
        } else {
            out += c;
        }
    }
    out += '"';
}

// The program's bytes as UTF-8, blanks kept (a run's spaces part its words).
std::string Utf8Of(std::string_view bytes)
{
    std::string text;
    for (const char b : bytes) text += CodePageUtf8(static_cast<uint8_t>(b));
    return text;
}

// "#rrggbb" of a text colour as the adapter shows it now.
std::string CssColour(uint8_t colour)
{
    const Rgb c = DacColour(TextColourToDac(colour));
    std::array<char, 8> hex{};
    std::snprintf(hex.data(), hex.size(), "#%02x%02x%02x", c.r, c.g, c.b);
    return hex.data();
}

std::string RowBytes(int row)
{
    std::string bytes(kTextColumns, ' ');
    for (int column = 0; column < kTextColumns; ++column) {
        bytes[static_cast<size_t>(column)] = static_cast<char>(CellAt(column, row).character);
    }
    return bytes;
}

// The stars the prompt's row shows after the prompt: one for each
// character typed.
int TypedStars(const std::string& prompt)
{
    for (int row = 0; row < kTextRows; ++row) {
        const std::string line = Utf8Of(RowBytes(row));
        const size_t at = line.find(prompt);
        if (at == std::string::npos) continue;
        int stars = 0;
        for (size_t i = at + prompt.size(); i < line.size(); ++i) stars += line[i] == '*' ? 1 : 0;
        return stars;
    }
    return 0;
}

// Whether the screen shows `bytes` anywhere (the picture copy's message).
bool ScreenShows(std::string_view bytes)
{
    for (int row = 0; row < kTextRows; ++row) {
        if (RowBytes(row).find(bytes) != std::string::npos) return true;
    }
    return false;
}

// A sentence that already ends in '!' or '?' takes no second stop.
std::string OneStop(std::string text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '.' && !out.empty() && (out.back() == '!' || out.back() == '?')) continue;
        out += c;
    }
    return out;
}

// A page's words for the reading view: its heading, then its lines joined
// into paragraphs (a blank row or a deeper indent starts a new one), each a
// list of [colour, text] runs, then the status words "strona n z m".
std::string ReadingWords(const ReadingPlace& place)
{
    const Article& article = CatalogueArticle(place.article);
    const Page& page = ArticlePage(article, place.page);
    std::string json = "{\"heading\":";
    AppendJsonString(json, Utf8Of(page.heading));
    json += ",\"background\":";
    AppendJsonString(json, CssColour(0));
    json += ",\"paragraphs\":[";
    int lastRow = -1;
    for (const TextLine& line : page.lines) {
        const bool opens = lastRow >= 0 && (line.row > lastRow + 1 || line.column > layout::kLineFirstColumn);
        if (lastRow < 0) {
            json += "[";
        } else if (opens) {
            json += "],[";
        } else {
            json += ",[\"\",\" \"]";   // the line's end is a blank in the flowing text
        }
        bool firstRun = lastRow < 0 || opens;
        for (const TextRun& run : line.runs) {
            if (!firstRun) json += ',';
            firstRun = false;
            json += "[";
            AppendJsonString(json, CssColour(run.colour));
            json += ',';
            AppendJsonString(json, Utf8Of(run.text));
            json += "]";
        }
        lastRow = line.row;
    }
    if (lastRow >= 0) json += "]";
    json += "]";
    json += ",\"status\":";
    const std::string text = ReaderText(place);
    AppendJsonString(json, text.substr(text.rfind('\n') + 1));
    json += "}";
    return json;
}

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
        if (place != where_) {
            where_ = place;
            const bool picture
                = place.kind == ReadingPlace::Page && ArticlePage(CatalogueArticle(place.article), place.page).offersPicture;
            const std::string words = place.kind == ReadingPlace::Page ? ReadingWords(place) : "";
            PageWhere(place.kind, place.article, place.page, place.pages, picture, words.c_str());
        }
        if (place.kind == ReadingPlace::Prompt) {
            const int stars = TypedStars(ReaderText(place));
            if (stars != typed_) PageTyped(typed_ = stars);
        }
        // Between the password and the credits the intro's letters fall:
        // scrambled words, never read; the prompt's words stand till the credits.
        if (place.kind != ReadingPlace::Other) falling_ = place.kind == ReadingPlace::Prompt;
        if (falling_ && place.kind == ReadingPlace::Other) {
            pendingSinceNs_ = kNever;
            pendingText_ = mirrored_;
            return;
        }
        std::string text = OneStop(ReaderText(place));
        // The picture's copy ends with its message over the page.
        const std::string_view saved = CurrentEdition().savedMessage;
        if (place.kind == ReadingPlace::Page && ScreenShows(saved))
            text += "\n" + Utf8Of(saved.substr(saved.find_first_not_of(' ')));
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

    ReadingPlace addressed_, where_;
    int typed_ = 0;
    bool falling_ = false;   // the last place read was the prompt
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
    switch (ReadPictureBlock(PictureSourcePath(), "the module vox1.wasm", block, fault)) {
    case PictureState::Intact: return;
    case PictureState::Damaged: PagePictureFault("damaged", fault.c_str()); return;
    case PictureState::Missing: PagePictureFault("missing", fault.c_str()); return;
    }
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

int RunInBrowser(ProgramFn program, bool ownPicture)
{
    // The runtime starts with every permission masked out, so a file made
    // with mkstemp and then given "the mode an ordinary create would" could
    // not be read back; give it the mask a login shell has.
    ::umask(022);
    std::vector<int> pages;
    for (int k = 1; k <= ArticleCount(); ++k) pages.push_back(PageCount(CatalogueArticle(k)));
    PageLayout(layout::kFirstEntryRow, ArticleCount(), kTextColumns, kTextRows, pages.data());
    PageConstants(kModShift, kModCtrl, kModAlt, kModAltGr, kModCapsLock, kModNumLock, kRepeat, kBellHz);
    // The page writes the module's own bytes as /vox1.exe before it starts
    // (page.js): the executable the picture is read from, unless the issue
    // the page carries has a picture of its own.
    if (!ownPicture) OverridePictureSource("/vox1.exe");
    CheckExecutable();
    WebPresenter page;
    const ProgramExit end = RunRealTime(page, program, true, RunFromAddress);
    page.PublishMirror();
    PageSpeaker(false, kBellHz);
    PrintProgramEnd(end, false);
    PageEnd(end.code, end.message.c_str(), end.errorText.c_str());
    return end.code;
}
