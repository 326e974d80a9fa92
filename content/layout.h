// layout.h - where the menu and the page screen put the texts, and
// how long those texts may be.
//
// Header-only and free of the generated tables, so that both sides of the
// same fact read it: the content compiler, which refuses an issue whose
// texts would not fit, and the code that draws them, which relies on that
// and never clips. Columns and rows count from 1, as MoveCursor does.
//
// Nothing here depends on the words; the lengths of the program's
// own labels (page label, key hint) are measured where they are known.
#pragma once

#include <cstdint>
#include <string_view>

namespace layout {

// ---- The page screen ----------------------------------------------------------

// The side borders, on every row between the two frame lines.
inline constexpr int kLeftBorderColumn = 1;
inline constexpr int kRightBorderColumn = 79;
inline constexpr int kTopFrameRow = 4;
inline constexpr int kBottomFrameRow = 22;

// The text area: the cells between the frames and the side borders.
inline constexpr int kTextAreaFirstRow = kTopFrameRow + 1;   // 5
inline constexpr int kTextAreaLastRow = kBottomFrameRow - 1;   // 21
inline constexpr int kTextAreaFirstColumn = kLeftBorderColumn + 1;   // 2
inline constexpr int kTextAreaLastColumn = kRightBorderColumn - 1;   // 78

// A page's lines keep one blank column after the left border.
inline constexpr int kLineFirstColumn = kTextAreaFirstColumn + 1;   // 3
inline constexpr int kLineLastColumn = kTextAreaLastColumn;   // 78

// The heading, above the top frame line, in white from one of two columns:
// the first article's from 3, the others' from 5.
inline constexpr int kHeadingRow = 2;
inline constexpr int kHeadingColumns[] = {3, 5};
inline constexpr int kHeadingLastColumn = kLineLastColumn;

inline constexpr bool IsHeadingColumn(int column)
{
    for (int c : kHeadingColumns)
        if (c == column) return true;
    return false;
}

// An article has one to nine pages, so "n/m" is always three characters.
// Ten pages would need "nn/mm", five characters: with a page label of the
// longest length (kPageLabelLongest, 9, as " STRONA: " is) that runs past
// column 12, into the key hint's place, so the status line holds no more.
inline constexpr int kMostPages = 9;

// The status line on the last row: the page label and "n/m" in columns
// 1-12, blanks, the key hint from the article's hint column, blanks, and
// the credit label with the credit ending in column 79. Column 80 of the
// last row is never written: a write there scrolls the screen.
inline constexpr int kStatusRow = 25;
inline constexpr int kStatusWidth = 79;
inline constexpr int kPageNumberLength = 3;   // "n/m"
inline constexpr int kPageNumberLastColumn = 12;
inline constexpr int kPageLabelLongest = kPageNumberLastColumn - kPageNumberLength;   // 9
inline constexpr int kFirstHintColumn = kPageNumberLastColumn + 1;   // 13
inline constexpr int kKeyHintLongest = 15;
inline constexpr std::string_view kCreditLabel = "TEXT: ";
inline constexpr int kCreditShortest = 3;
inline constexpr int kCreditLongest = 6;

// The column of the credit label's first letter, for a credit of that length.
inline constexpr int CreditLabelColumn(int creditLength)
{
    return kStatusWidth - creditLength - static_cast<int>(kCreditLabel.size()) + 1;
}

// The last column of a key hint of hintLength from hintColumn.
inline constexpr int HintLastColumn(int hintColumn, int hintLength) { return hintColumn + hintLength - 1; }

// Whether the key hint stands clear of the page number and the credit label.
inline constexpr bool StatusLineFits(int hintColumn, int hintLength, int creditLength)
{
    return hintColumn >= kFirstHintColumn && HintLastColumn(hintColumn, hintLength) < CreditLabelColumn(creditLength);
}

// ---- The menu -----------------------------------------------------------------------

// Fifteen entries, entry k on row 7 + k from column 3; the highlight bar
// fills each title out with blanks to 55 columns (3-57), inside the main
// frame's sides in columns 1 and 59. A title begins with a blank and leaves
// at least the bar's last column blank.
inline constexpr int kMenuEntries = 15;
inline constexpr int kFirstEntryRow = 8;
inline constexpr int kEntryColumn = 3;
inline constexpr int kBarWidth = 55;
inline constexpr int kTitleShortest = 8;
inline constexpr int kTitleLongest = kBarWidth - 1;   // 54

inline constexpr int EntryRow(int k) { return kFirstEntryRow + k - 1; }

// The bar over the chosen entry: white on magenta. A title standing on any
// coloured background is the chosen one.
inline constexpr uint8_t kBarAttribute = 0x5F;
inline constexpr uint8_t kBackgroundBits = 0x70;

// The right box: the author after " by " on its first row, then the
// summary, seven lines of exactly 18 characters, blanked first.
inline constexpr int kAuthorColumn = 66;
inline constexpr int kAuthorRow = 8;
inline constexpr int kAuthorShortest = 9;
inline constexpr int kAuthorLongest = 10;
inline constexpr int kSummaryColumn = 62;
inline constexpr int kSummaryRow = 10;   // summary line i on row 9 + i
inline constexpr int kSummaryLines = 7;
inline constexpr int kSummaryWidth = 18;

// The ticker on row 24 plays the texts one after another, then the
// first again. It counts them in a 16-bit signed number, so an issue has 1
// to 32767 of them.
inline constexpr int kMostTickerTexts = 32767;

// ---- The intro ----------------------------------------------------------------------

// The intro's ticker text: blanks, the small square, a blank, the
// edition's prompt and a blank, so the prompt scrolls in after the square.
inline constexpr int kIntroTickerLeadBlanks = 34;
inline constexpr uint8_t kIntroTickerMark = 0xFE;   // ■
inline constexpr int kPromptLength = 20;

// The credits, once the letters have fallen: rows 1-5 from column 1, each
// opening with the mark.
inline constexpr int kCreditsRows = 5;
inline constexpr std::string_view kCreditsMark = "*** ";

}   // namespace layout
