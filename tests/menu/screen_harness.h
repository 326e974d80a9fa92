// screen_harness.h - what the menu and reader tests share: the loop of
// screens without the intro and outro, headless runs of it, and an expected
// screen painted cell by cell to compare snapshots with.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "content/issue.h"
#include "frontend/headless.h"
#include "menu/menu.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "reader/navigation.h"

namespace screens {

// The menu and the article pages, one after another, as the program runs
// them; Escape in the menu ends the run with exit code 0.
inline void MenuAndPages()
{
    for (;;) {
        const int article = ShowMenu();
        if (article == 0) Terminate(0);
        OpenArticle(article);
    }
}

inline HeadlessResult RunScript(const std::string& script, ProgramFn program = MenuAndPages)
{
    HeadlessOptions options;
    options.script = script;
    return RunHeadless(options, program);
}

// The records a script asked for with "snap", in order.
inline std::vector<Snapshot> Snaps(const HeadlessResult& result)
{
    std::vector<Snapshot> snaps;
    for (const Snapshot& s : result.records) {
        if (s.why == "snap") snaps.push_back(s);
    }
    return snaps;
}

inline std::string Repeat(const std::string& token, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += token + " ";
    return out;
}

inline std::string Times(uint8_t character, size_t count) { return std::string(count, static_cast<char>(character)); }

// An 80x25 screen as a mode reset leaves it, to paint the expected picture on.
struct Screen {
    std::array<uint8_t, 2000> codes;
    std::array<uint8_t, 2000> attrs;

    Screen()
    {
        codes.fill(' ');
        attrs.fill(0x07);
    }

    void Put(int column, int row, std::string_view text, uint8_t attribute)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            const size_t cell = static_cast<size_t>((row - 1) * 80 + column - 1) + i;
            codes[cell] = static_cast<uint8_t>(text[i]);
            attrs[cell] = attribute;
        }
    }
};

// Empty when the snapshot shows `expected` on every row `rows` lets through;
// otherwise the first differing cell, for the failure message.
inline std::string Difference(const Screen& expected, const Snapshot& actual,
                              const std::function<bool(int row)>& rows = [](int) { return true; })
{
    if (actual.codes.size() != 2000) return "not a text screen";
    for (int row = 1; row <= 25; ++row) {
        if (!rows(row)) continue;
        for (int column = 1; column <= 80; ++column) {
            const size_t cell = static_cast<size_t>((row - 1) * 80 + column - 1);
            if (expected.codes[cell] != actual.codes[cell] || expected.attrs[cell] != actual.attrs[cell]) {
                std::ostringstream out;
                out << "cell (" << column << ", " << row << "): expected code " << int{expected.codes[cell]}
                    << " attr 0x" << std::hex << int{expected.attrs[cell]} << std::dec << ", got code "
                    << int{actual.codes[cell]} << " attr 0x" << std::hex << int{actual.attrs[cell]};
                return out.str();
            }
        }
    }
    return {};
}

// The menu as its full draw leaves it: frames, texts, every entry, and entry 1
// selected with its author and summary.
inline Screen FreshMenu()
{
    Screen s;
    s.Put(22, 1, "\xDA" + Times(0xC4, 35) + "\xBF", 0x02);
    s.Put(22, 2, "\xB3" + Times(' ', 35) + "\xB3", 0x02);
    s.Put(22, 3, "\xC0" + Times(0xC4, 35) + "\xD9", 0x02);
    s.Put(24, 2, MenuHeaderText, 0x0A);

    s.Put(1, 7, "\xDA" + Times(0xC4, 57) + "\xBF", 0x09);
    for (int row = 8; row <= 22; ++row) {
        s.Put(1, row, "\xB3", 0x09);
        s.Put(59, row, "\xB3", 0x09);
    }
    s.Put(1, 23, "\xC0" + Times(0xC4, 57) + "\xD9", 0x09);

    s.Put(61, 7, "\xDA" + Times(0xC4, 18) + "\xBF", 0x04);
    s.Put(61, 8, "\xB3 by ", 0x04);
    s.Put(61, 9, "\xB3" + Times(0xC4, 18) + "\xB3", 0x04);
    for (int row = 10; row <= 16; ++row) s.Put(61, row, "\xB3", 0x04);
    for (int row = 8; row <= 16; ++row) s.Put(80, row, "\xB3", 0x04);
    s.Put(61, 17, "\xC0" + Times(0xC4, 18) + "\xD9", 0x04);

    s.Put(47, 24, MenuWelcomeLine, 0x0F);
    for (int k = 1; k <= 15; ++k) s.Put(3, 7 + k, CatalogueArticle(k).title, 0x0F);

    const Article& first = CatalogueArticle(1);
    s.Put(66, 8, first.author, 0x60);
    for (int i = 0; i < 7; ++i) s.Put(62, 10 + i, first.summary[static_cast<size_t>(i)], 0x07);
    std::string bar(first.title);
    bar.resize(55, ' ');
    s.Put(3, 8, bar, 0x5F);
    return s;
}

// The highlighted entry as the screen shows it: the one row of 8-22 whose
// 55 bar columns are all white on magenta; 0 when there is none or the bar
// is not whole.
inline int HighlightedEntry(const Snapshot& s)
{
    int found = 0;
    for (int row = 8; row <= 22; ++row) {
        int magenta = 0;
        for (int column = 3; column <= 57; ++column) magenta += s.Attr(column, row) == 0x5F;
        if (magenta == 55 && found == 0) {
            found = row - 7;
        } else if (magenta != 0) {
            return 0;
        }
    }
    return found;
}

// The national letters are in the character generator, and the cursor is
// off (start line bit 5).
inline bool GlyphsLoadedAndCursorHidden(const Snapshot& s)
{
    for (size_t i = 0; i < kNationalCodes.size(); ++i) {
        for (size_t line = 0; line < 16; ++line) {
            if (s.font[kNationalCodes[i] * 16U + line] != NationalGlyphs[i][line]) return false;
        }
    }
    return (s.cursorStart & 0x20) != 0;
}

// A host that hands the program one key each time it waits with an empty
// buffer, and lets a test look at the machine at those moments. An Idle step
// lets the menu run one ticker step instead. It ends the run like a script
// that has run out.
class StepHost final : public VirtualClockHost {
public:
    struct Step {
        bool idle = false;
        KeyCode key{};
    };

    std::vector<Step> steps;   // kept whole, so taking a step frees nothing
    std::function<void()> onWait;   // at each wait, before the next step is taken
    int stepsTaken = 0;

    void Add(KeyCode key) { steps.push_back({false, key}); }
    void AddIdle() { steps.push_back({true, {}}); }

    bool ended = false;   // the steps ran out while the program waited

    void KeyLook(bool empty) override
    {
        const bool mayBeIdle = idle_.MayBeIdle();
        if (empty && mayBeIdle) TakeStep();
        idle_.Leaving(!empty || BiosKeyAvailable());
    }
    void WaitForKey() override
    {
        while (!BiosKeyAvailable()) TakeStep();
        idle_.Leaving(true);
    }
    void WaitUntil(int64_t deadlineNs) override
    {
        idle_.Busy();
        VirtualClockHost::WaitUntil(deadlineNs);
    }
    void DuringOutput() override { idle_.Busy(); }

private:
    void TakeStep()
    {
        if (onWait) onWait();
        if (static_cast<size_t>(stepsTaken) == steps.size()) {
            ended = true;
            throw ProgramExit{kScriptEndStatus};
        }
        const Step step = steps[static_cast<size_t>(stepsTaken)];
        ++stepsTaken;
        if (!step.idle) PushKey(step.key);
    }

    IdleLooks idle_;
};

inline constexpr KeyCode kUpKey{0, 72};
inline constexpr KeyCode kDownKey{0, 80};
inline constexpr KeyCode kEnterKey{13, 0x1C};
inline constexpr KeyCode kEscKey{27, 0x01};

// Runs `program` on `host` from power-on until it ends; gives the exit.
inline ProgramExit RunOn(StepHost& host, ProgramFn program = MenuAndPages)
{
    SetHost(&host);
    PowerOn();
    ProgramExit end;
    try {
        program();
    } catch (const ProgramExit& exit) {
        end = exit;
    }
    SetHost(nullptr);
    return end;
}

}  // namespace screens
