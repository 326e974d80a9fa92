// intro.cpp - the first screen.
//
// The logo screen is drawn while every DAC entry is black, so it appears
// only as the palette fades in; meanwhile the intro ticker brings the
// password prompt in along row 12. The prompt is then typed over in colour,
// a password is read (echoed as stars, compared with nothing), the letters
// of the screen fall to the bottom rows and the credits show.
//
// Colours are set with SetForeground only, so the background stays the one
// the console started with; on a coloured background no cell is empty and
// the letters stay where they are.
#include "app/intro.h"

#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "content/issue.h"
#include "content/layout.h"
#include "effects/font.h"
#include "effects/palette.h"
#include "effects/textfx.h"
#include "menu/ticker.h"
#include "platform/console.h"

namespace {

constexpr int kPromptRow = 12;
constexpr uint8_t kSquare = 254;
constexpr int kFadeSteps = 90;
constexpr size_t kInputLimit = 255;
constexpr int kTypePauseMs = 20;
constexpr int kSquarePauseMs = 50;
constexpr int kCreditsPauseMs = 1500;

// After 91 ticker steps character c of the intro text stands in column
// c - 11 of row 12: the square (character 35) in column 24.
constexpr int kTextToColumn = 11;

// The prompt's 20 characters stand in columns 26-45, its colon last.
constexpr int kPromptFirstColumn = 26;
constexpr int kPromptColonColumn = 45;

struct Piece {
    uint8_t colour;
    std::string_view text;
};

void PutAt(int column, int row, uint8_t colour, std::string_view text)
{
    MoveCursor(column, row);
    SetForeground(colour);
    PutText(text);
}

void DrawLogoScreen()
{
    MoveCursor(1, 2);
    constexpr uint8_t upperColours[] = {6, 4, 12, 2};
    const Edition& edition = CurrentEdition();
    for (size_t line = 0; line < edition.logoUpper.size(); ++line) {
        SetForeground(upperColours[line]);
        PutText(edition.logoUpper[line]);
        NewLine();
    }

    constexpr uint8_t lowerColours[] = {15, 15, 15, 4, 4, 4};
    for (size_t line = 0; line < edition.logoLower.size(); ++line) {
        MoveCursor(20, 19 + static_cast<int>(line));
        SetForeground(lowerColours[line]);
        PutText(edition.logoLower[line]);
        NewLine();
    }

    // Nothing on row 25 reaches column 80, so nothing here scrolls.
    PutAt(25, 25, 14, edition.webAddress);
    const std::string horizontal(16, '\xC4');
    PutAt(62, 23, 1, "\xDA" + horizontal + "\xBF");
    PutAt(62, 24, 1, "\xB3" + std::string(16, ' ') + "\xB3");
    PutAt(62, 25, 1, "\xC0" + horizontal + "\xD9");
    PutAt(64, 24, 5, edition.shortTitle);
}

// The scrolled-in prompt, typed over letter by letter in its three colours.
void RetypePrompt()
{
    SetForeground(9);
    MoveCursor(24, kPromptRow);
    PutChar(kSquare);
    Pause(kSquarePauseMs);

    // Each letter in the colour the edition gives it; the blanks between the
    // words are left as they are.
    const Edition& edition = CurrentEdition();
    for (int column = kPromptFirstColumn; column <= kPromptColonColumn; ++column) {
        const uint8_t colour = edition.promptColours[static_cast<size_t>(column - kPromptFirstColumn)];
        if (colour == kPromptNotRetyped) continue;
        SetForeground(colour);
        MoveCursor(column, kPromptRow);
        PutChar(static_cast<uint8_t>(edition.introTickerText[static_cast<size_t>(column + kTextToColumn - 1)]));
        Pause(kTypePauseMs);
    }

    SetForeground(15);
    MoveCursor(kPromptColonColumn, kPromptRow);
    PutText(": ");
}

// Reads keys up to Enter. What is typed is kept only so Backspace cannot
// take back more stars than there are characters; nothing compares it.
void ReadPassword()
{
    std::string input;
    for (;;) {
        const uint8_t key = GetKey();
        if (key == kKeyBackspace && !input.empty()) {
            input.pop_back();
            // In column 1 the step left is off the screen and ignored, so
            // the blank goes into column 1 and the cursor comes back to it.
            MoveCursor(CursorColumn() - 1, CursorRow());
            PutChar(' ');
            MoveCursor(CursorColumn() - 1, CursorRow());
        }
        // Every key from 32 up shows a star, also once the input is full;
        // an extended key's 0 does nothing, its scan code that follows does.
        if (key >= 32) {
            if (input.size() < kInputLimit) input.push_back(static_cast<char>(key));
            PutChar('*');
        }
        if (key == kKeyEnter) return;
    }
}

}   // namespace

void ShowCredits()
{
    const CreditsNames& names = CurrentEdition().introCredits;
    const CreditsLabels& labels = CurrentEdition().creditsLabels;
    const Piece row1[] = {{14, layout::kCreditsMark}, {15, CurrentEdition().creditsTitle}, {10, names.intro}};
    const Piece row2[] = {{9, layout::kCreditsMark}, {15, labels.passwordBy}, {10, names.passwordBy}, {5, " & "},
                          {5, names.passwordAnd},    {7, labels.disabledBy},  {10, names.disabledBy}, {7, " )"}};
    const Piece row3[] = {{9, layout::kCreditsMark}, {15, labels.logoBy}, {5, names.logoBy}};
    const Piece row4[] = {{9, layout::kCreditsMark}, {15, labels.fadeBy}, {5, names.fadeBy}};
    const Piece row5[]
        = {{9, layout::kCreditsMark}, {15, labels.scrollBy}, {5, names.scrollBy}, {5, " & "}, {10, names.scrollAnd}};
    const std::span<const Piece> rows[] = {row1, row2, row3, row4, row5};
    static_assert(std::size(rows) == layout::kCreditsRows);

    for (size_t row = 0; row < std::size(rows); ++row) {
        MoveCursor(1, static_cast<int>(row) + 1);
        for (const Piece& piece : rows[row]) {
            SetForeground(piece.colour);
            PutText(piece.text);
        }
    }
}

void RunIntro()
{
    HideCursorKeepShape();
    ClearScreen();
    tickerPosition = 1;

    // The issue's own font over codes 0-254; 255 keeps the adapter's glyph.
    LoadGlyphs(IssueScreenFont().data()->data(), 0, 255, sizeof(Glyph));

    Palette saved{};
    GetPaletteRange(saved, 0, 255);
    BlackOutRange(0, 255);

    DrawLogoScreen();

    // 91 passes, each followed by one step of the intro ticker, which waits
    // for the next retrace: the prompt scrolls in as the colours come up.
    FadeInRange(saved, 0, 255, kFadeSteps, IntroTickerStep);

    RetypePrompt();
    ReadPassword();

    NewLine();
    SetForeground(7);
    MoveCursor(1, 1);
    DropLetters();
    ShowCursorKeepShape();

    ShowCredits();

    MoveCursor(1, 1);
    SetCursorShape('C', 'O');
    Pause(kCreditsPauseMs);
    ClearScreen();
}
