// screen.h - the PC's screen as terminal cells, and the bytes that
// bring a terminal from one frame to the next.
//
// Each present, the terminal front end brings a TerminalFrame up to date
// from the adapter (a TerminalFrameBuilder: only the cells whose look
// changed, their rows marked) and hands it to its TerminalPainter, which
// remembers what the terminal shows and writes only the cells that differ.
// A frame holds cells only for what is drawn (the 80x25 screen, the
// picture, the request to enlarge the terminal); around it is the margin,
// blank, which the terminal's own erase paints once (in the screen's
// background where the terminal erases in the colour in effect, else in
// its own colours) and nothing writes again. Colours are resolved through
// the attribute palette and the DAC before the comparison, so a DAC change recolours exactly the cells
// that use that entry, and blinking is a plain change of colours unless the
// terminal blinks the cells itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/core/render.h"
#include "frontend/terminal/caps.h"
#include "frontend/terminal/charset.h"

// A colour as 0x00RRGGBB, or the terminal's own default colour.
inline constexpr uint32_t kDefaultColour = 0xFF000000;

struct TerminalCell {
    uint8_t code = ' ';   // a byte of the program's encoding, shown through the code page
    uint32_t fg = kDefaultColour;
    uint32_t bg = kDefaultColour;
    bool blink = false;   // the terminal blinks it (only where it can)
    bool operator==(const TerminalCell&) const = default;
};

struct TerminalCursor {
    bool visible = false;
    int column = 0, row = 0;   // from 0
    bool block = false;   // a tall cursor shape rather than an underline
    bool operator==(const TerminalCursor&) const = default;
};

// The largest terminal side taken as it is (what a terminal's size report
// can say); a larger one counts as this large.
inline constexpr size_t kMostTerminalSide = 65535;
// A frame of cells for the whole terminal (Resize) holds at most this many;
// a larger one is drawn in its top left part.
inline constexpr size_t kMostWholeFrameCells = size_t{1} << 20;

struct TerminalFrame {
    int columns = 0, rows = 0;   // the terminal's size
    // The drawn part, `width` x `height` cells from column `left`, row
    // `top`: the cells are its alone, row by row. Everything around it is
    // the margin: blank (in the colour the painter erased it in).
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<TerminalCell> cells;
    TerminalCursor cursor;
    // Rows of the drawn part (from 0) that may differ from the frame built
    // before, where the builder keeps that account (`tracked`); else every
    // row may.
    std::vector<bool> changedRows;
    bool tracked = false;

    // All of a terminal of `columnCount` x `rowCount` drawn, blank.
    void Resize(int columnCount, int rowCount);
    // Only `areaWidth` x `areaHeight` cells at (`areaLeft`, `areaTop`) drawn, blank.
    void Place(int columnCount, int rowCount, int areaLeft, int areaTop, int areaWidth, int areaHeight);
    bool Inside(int column, int row) const { return column >= left && column - left < width && row >= top && row - top < height; }
    bool SamePlace(const TerminalFrame& other) const
    {
        return columns == other.columns && rows == other.rows && left == other.left && top == other.top && width == other.width
            && height == other.height;
    }
    // A cell of the terminal; outside the drawn part, the margin's one cell.
    TerminalCell& At(int column, int row) { return Inside(column, row) ? Cell(column - left, row - top) : margin_; }
    const TerminalCell& At(int column, int row) const { return Inside(column, row) ? Cell(column - left, row - top) : margin_; }
    // A cell of the drawn part, from its top left.
    TerminalCell& Cell(int x, int y)
    {
        return cells[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    const TerminalCell& Cell(int x, int y) const
    {
        return cells[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    bool RowMayHaveChanged(int y) const { return !tracked || changedRows[static_cast<size_t>(y)]; }

private:
    TerminalCell margin_;
};

// The adapter's screen in a terminal of `columns` x `rows`: text modes in the
// middle (in 24 rows all but one row, see rows.h; a terminal smaller than
// 80x24 gets a request to enlarge it instead, wrapped to its width, with the
// size needed and the size it has), mode 13h as upper half blocks, two
// pixels a cell, scaled to fit at 4:3. `frame` is the 70 Hz frame number,
// for blinking. Returns whether the picture depends on the blink phase.
// When the frame shows the text screen, `keepText` (if given) also gets it
// as an 80x25 frame in the looks of the first blink phase, for the main
// screen after the end; otherwise it is left as it was. `leftOutRow` (if
// given) carries the row a 24-row terminal left out from frame to frame.
// Where `terminalBlinks`, blinking text is left to the terminal: the cells
// are marked to blink and shown in their colours in every phase, so they do
// not make the picture depend on the blink phase.
bool BuildTerminalFrame(TerminalFrame& frame, int columns, int rows, int64_t frameNumber, TerminalFrame* keepText = nullptr,
                        int* leftOutRow = nullptr, bool terminalBlinks = false);

// Whether a terminal of `columns` x `rows` is too small for the text screen
// and shows the request to enlarge it instead.
bool TerminalTooSmall(int columns, int rows);

// BuildTerminalFrame from frame to frame, doing only what changed: while
// the text screen stays in place, only the cells whose look changed
// (TextLooks) are built again, and the frame's rows they are in marked for
// the painter. Anything else (the picture, the request, another size or
// another row left out) is built whole. Same arguments and result.
class TerminalFrameBuilder {
public:
    bool Build(TerminalFrame& frame, int columns, int rows, int64_t frameNumber, TerminalFrame* keepText = nullptr,
               int* leftOutRow = nullptr, bool terminalBlinks = false);
    // The next Build builds the frame whole.
    void Forget() { valid_ = false; }

private:
    TextLooks looks_;
    bool valid_ = false;
    int columns_ = 0, rows_ = 0, omitted_ = -1;
    bool terminalBlinks_ = false;
    bool keeping_ = false;
};

class TerminalPainter {
public:
    // Cells are written in `charset`, which must outlive the painter.
    // 24-bit or 256 colours and none of the tricks a terminal may lack.
    explicit TerminalPainter(bool trueColour, const TerminalCharset& charset = Utf8Charset())
        : TerminalPainter(PlainAbilities(trueColour), charset)
    { }
    // Colours as the terminal can show them; where it can, the terminal's
    // tab stops at the edges of the screen (so a ticker step moves with one
    // byte) and a first frame that begins with an erase in its most common
    // background.
    explicit TerminalPainter(const TerminalAbilities& abilities, const TerminalCharset& charset = Utf8Charset())
        : abilities_(abilities), charset_(&charset)
    { }
    static TerminalAbilities PlainAbilities(bool trueColour)
    {
        TerminalAbilities plain;
        plain.colours = trueColour ? TerminalAbilities::Colours::TrueColour : TerminalAbilities::Colours::Palette256;
        return plain;
    }

    // The bytes that turn what the terminal shows into `next`. Of a tracked
    // frame drawn in the same place as the last one, only the rows marked
    // are looked at.
    std::string Update(const TerminalFrame& frame);

    // Forget what the terminal shows: the next Update draws every cell.
    void Invalidate();
    // The terminal has just been cleared in its own colours (entering the
    // screen, after a resize or a resume): the next Update writes only the
    // cells that are not blanks of the default colours.
    void Cleared();

    // One SGR colour parameter ("38;2;r;g;b", "48;5;n", "31", "39"), without
    // CSI and 'm'; nothing where the terminal has no colours. With bold for
    // the bright ones, `boldOn` is whether bold is on now (it is set on or
    // off as the colour needs).
    void AppendColour(std::string& out, bool background, uint32_t colour, bool boldOn = false) const;
    // The colour the terminal shows for `colour`: itself at 24 bits, else
    // kPaletteColour | the nearest palette index; where there are no
    // colours, kLookColour | the looks that stand in for it (NoColourLook),
    // or kDefaultColour for none.
    uint32_t Nearest(uint32_t colour, bool background) const;
    // The tab stops set, columns from 0.
    const std::vector<int>& TabStops() const { return stops_; }
    // The background the margin around the drawn part shows, as the colour
    // the terminal shows (Nearest): the one the last erase of the whole
    // terminal painted it in, kDefaultColour for the terminal's own.
    uint32_t MarginBackground() const { return marginBackground_; }
    // How many times the painter has erased the whole terminal: anything
    // written past it (a line beside the screen) is gone after each.
    uint64_t WholeErases() const { return wholeErases_; }

private:
    void MoveTo(std::string& out, int column, int row, const TerminalFrame& next);
    void SetColours(std::string& out, const TerminalCell& cell);
    void PutCell(std::string& out, const TerminalCell& cell);
    bool ShiftLeft(std::string& out, const TerminalFrame& next, int y, int first, int last);
    bool Same(const TerminalCell& a, const TerminalCell& b) const;
    bool BoldFor(uint32_t fg) const;
    int TabsTo(int from, int to) const;
    void Start(std::string& out, const TerminalFrame& next);
    std::optional<uint32_t> ErasingBackground(const TerminalFrame& next) const;
    void Nearer(const TerminalFrame& frame, int y);

    TerminalAbilities abilities_;
    std::vector<int> stops_;
    TerminalFrame nearest_;   // the frame being drawn, in the colours the terminal shows
    const TerminalCharset* charset_;
    TerminalFrame shown_;
    bool valid_ = false;   // shown_ matches the terminal
    bool blank_ = true;   // the terminal was cleared; the first Update starts from blanks
    int column_ = -1, row_ = -1;   // where the terminal's cursor is; -1: not known
    uint32_t fg_ = 0, bg_ = 0;   // the colours in effect
    bool blink_ = false;   // and whether text blinks
    bool coloursKnown_ = false;
    uint32_t marginBackground_ = kDefaultColour;
    uint64_t wholeErases_ = 0;
    TerminalCursor cursorShown_;
    bool cursorKnown_ = false;
};

// A palette index as a colour of the painter's (kPaletteColour | index).
inline constexpr uint32_t kPaletteColour = 0x01000000;

// Without colours, a cell's colours become looks (kLookColour | the SGR
// looks below): bold for bright text, reverse (else underline, else bold)
// for a background that is not black, so that the menu's highlighted entry,
// the boxes and bright words stay apart from the rest.
inline constexpr uint32_t kLookColour = 0x04000000;
inline constexpr uint32_t kLookBold = 1, kLookUnderline = 2, kLookReverse = 4;
uint32_t NoColourLook(uint32_t colour, bool background, const TerminalAbilities& abilities);

// The index of the 16 colours (SGR order: black, red, green, yellow, blue,
// magenta, cyan, white, then the bright ones) nearest to an RGB colour, of
// the first 8 only where `eight`.
int Nearest16(uint32_t rgb, bool eight = false);

// The index of the xterm 256-colour palette nearest to an RGB colour (the
// 6x6x6 cube from 16 and the grey ramp from 232).
int Xterm256(uint32_t rgb);

// The last text screen (an 80x25 frame) as lines for the main screen after
// the program ends, as a DOS prompt would leave it: the rows up to the last
// one holding anything, each ended by "\r\n", in their colours (black
// background and light grey text in the terminal's own), trailing blanks
// dropped.
std::string TextScreenForShell(const TerminalFrame& text, bool trueColour, const TerminalCharset& charset = Utf8Charset());
std::string TextScreenForShell(const TerminalFrame& text, const TerminalAbilities& abilities,
                               const TerminalCharset& charset = Utf8Charset());
