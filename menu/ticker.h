// ticker.h - the one-row scrollers of the menu (row 24) and the intro (row 12).
#pragma once

#include <cstdint>

struct Ticker {
    uint8_t row;
    uint8_t firstColumn;
    uint8_t lastColumn;
    uint8_t attribute;
};

extern const Ticker MenuTicker;
extern const Ticker IntroTicker;

// Shared by both tickers for the whole run: the 1-based number of the next
// character to bring in, and the menu ticker's current text (from 1).
extern uint8_t tickerPosition;
extern int16_t currentTickerText;

// One column step: wait for the start of a retrace, pause pauseMs (0 for
// none), shift the row left by one cell, bring `character` in at lastColumn.
void ScrollTickerColumn(const Ticker& ticker, uint8_t character, int pauseMs);
// Called by the menu's key loop each time no key is waiting.
void MenuTickerStep();
// The intro's fade hook: one step of the intro ticker.
void IntroTickerStep();
