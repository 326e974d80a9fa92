// ticker.cpp - the one-row scrollers.
//
// A ticker works on the cells of colour text memory directly: it copies each
// cell (character and attribute) one column to the left and writes the new
// character at the row's right end. It never goes through the console, so
// neither the cursor nor TextAttr moves, and whatever a screen is drawing
// stays where it is.
#include "menu/ticker.h"

#include <limits>
#include <span>
#include <string_view>

#include "content/issue.h"
#include "content/layout.h"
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
static_assert(layout::kMostTickerTexts <= std::numeric_limits<decltype(currentTickerText)>::max());

namespace {

constexpr int kMenuTickerPauseMs = 50;

uint16_t CellOffset(int column, int row) { return static_cast<uint16_t>(((row - 1) * 80 + (column - 1)) * 2); }

}   // namespace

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
    ScrollTickerColumn(IntroTicker, static_cast<uint8_t>(CurrentEdition().introTickerText[tickerPosition - 1U]), 0);
    tickerPosition = static_cast<uint8_t>(tickerPosition % CurrentEdition().introTickerText.size() + 1);
}

void MenuTickerStep()
{
    Pause(kMenuTickerPauseMs);

    // The tests run in order, so the change from text n to n + 1 brings in
    // the first character of n + 1 within this same step; the change from
    // the last text back to 1 ends the step. (n is wider than the counter:
    // it runs one past the most texts there can be.)
    const std::span<const TickerText> texts = CurrentEdition().menuTickerTexts;
    const int count = static_cast<int>(texts.size());
    for (int n = 1; n <= count; ++n) {
        if (currentTickerText != n) continue;
        const TickerText& current = texts[static_cast<size_t>(n - 1)];
        // The intro leaves the position at 35, the character after the
        // welcome line; a first text of only those 34 characters has none
        // there, so it starts again.
        if (tickerPosition > current.text.size()) tickerPosition = 1;
        ScrollTickerColumn(MenuTicker, static_cast<uint8_t>(current.text[tickerPosition - 1U]), kMenuTickerPauseMs);
        if (tickerPosition == current.shownLength) {
            tickerPosition = 1;
            currentTickerText = static_cast<int16_t>(n % count + 1);
        } else {
            tickerPosition = static_cast<uint8_t>(tickerPosition % current.text.size() + 1);
        }
    }
}
