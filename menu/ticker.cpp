// ticker.cpp - the one-row scrollers.
//
// A ticker works on the cells of colour text memory directly: it copies each
// cell (character and attribute) one column to the left and writes the new
// character at the row's right end. It never goes through the console, so
// neither the cursor nor TextAttr moves, and whatever a screen is drawing
// stays where it is.
#include "menu/ticker.h"

#include <string_view>

#include "content/issue.h"
#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/memory.h"

const Ticker MenuTicker{24, 1, 80, 0x0F};
const Ticker IntroTicker{12, 1, 80, 0x0F};

// The start-up sets the menu text to 1 and the intro sets the position to 1
// before its fade; starting from there as well means a menu shown without
// the intro still begins at the first character of the first text.
uint8_t tickerPosition = 1;
int16_t currentTickerText = 1;

namespace {

constexpr int kMenuTickerPauseMs = 50;

uint16_t CellOffset(int column, int row) { return static_cast<uint16_t>(((row - 1) * 80 + (column - 1)) * 2); }

// Character number `position` (from 1) of `text`. A position outside the
// text, which only a broken hand-over could leave behind, starts it again.
uint8_t CharacterAt(std::string_view text, uint8_t& position)
{
    if (position < 1 || position > text.size()) position = 1;
    return static_cast<uint8_t>(text[position - 1U]);
}

// How many leading characters of a text the menu ticker shows; a count
// outside the text would keep the ticker on that text for ever.
size_t ShownLength(const TickerText& text)
{
    if (text.shownLength < 1 || text.shownLength > text.text.size()) return text.text.size();
    return text.shownLength;
}

}  // namespace

void ScrollTickerColumn(const Ticker& ticker, uint8_t character, int pauseMs)
{
    // The start of a retrace: let one that is under way end, then wait for
    // the next to begin, so the row moves while the beam is out of sight.
    WaitWhileRetrace();
    WaitUntilRetrace();
    if (pauseMs > 0) Pause(pauseMs);

    for (int column = ticker.firstColumn; column < ticker.lastColumn; ++column) {
        const uint16_t right = PeekW(kSegmentColourText, CellOffset(column + 1, ticker.row));
        PokeW(kSegmentColourText, CellOffset(column, ticker.row), right);
    }
    PokeW(kSegmentColourText, CellOffset(ticker.lastColumn, ticker.row),
          static_cast<uint16_t>(ticker.attribute << 8 | character));
}

void IntroTickerStep()
{
    const std::string_view text = IntroTickerText;
    if (text.empty()) return;
    ScrollTickerColumn(IntroTicker, CharacterAt(text, tickerPosition), 0);
    tickerPosition = static_cast<uint8_t>(tickerPosition % text.size() + 1);
}

void MenuTickerStep()
{
    Pause(kMenuTickerPauseMs);
    if (currentTickerText < 1 || currentTickerText > 5) currentTickerText = 1;

    // The tests run in order, so the change from text n to n + 1 brings in
    // the first character of n + 1 within this same step; the change from 5
    // back to 1 ends the step.
    for (int16_t n = 1; n <= 5; ++n) {
        if (currentTickerText != n) continue;
        const TickerText& current = MenuTickerTexts[static_cast<size_t>(n - 1)];
        if (current.text.empty()) {
            currentTickerText = static_cast<int16_t>(n % 5 + 1);
            tickerPosition = 1;
            continue;
        }
        ScrollTickerColumn(MenuTicker, CharacterAt(current.text, tickerPosition), kMenuTickerPauseMs);
        if (tickerPosition == ShownLength(current)) {
            tickerPosition = 1;
            currentTickerText = static_cast<int16_t>(n % 5 + 1);
        } else {
            tickerPosition = static_cast<uint8_t>(tickerPosition % current.text.size() + 1);
        }
    }
}
