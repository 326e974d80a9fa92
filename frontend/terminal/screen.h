// screen.h - the PC's screen as terminal cells, and the bytes that
// bring a terminal from one frame to the next.
//
// Each present, the terminal front end builds a TerminalFrame of the whole
// terminal from the adapter (BuildTerminalFrame) and hands it to its
// TerminalPainter, which remembers what the terminal shows and writes only
// the cells that differ. Colours are resolved through the attribute palette
// and the DAC before the comparison, so a DAC change recolours exactly the
// cells that use that entry, and blinking is a plain change of colours
// unless the terminal blinks the cells itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

struct TerminalFrame {
    int columns = 0, rows = 0;
    std::vector<TerminalCell> cells;   // row by row
    TerminalCursor cursor;

    void Resize(int columnCount, int rowCount);
    TerminalCell& At(int column, int row) { return cells[static_cast<size_t>(row * columns + column)]; }
    const TerminalCell& At(int column, int row) const { return cells[static_cast<size_t>(row * columns + column)]; }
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

    // The bytes that turn what the terminal shows into `next`.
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

private:
    void MoveTo(std::string& out, int column, int row, const TerminalFrame& next);
    void SetColours(std::string& out, const TerminalCell& cell);
    void PutCell(std::string& out, const TerminalCell& cell);
    bool ShiftLeft(std::string& out, const TerminalFrame& next, int row, int first, int last);
    bool Same(const TerminalCell& a, const TerminalCell& b) const;
    bool BoldFor(uint32_t fg) const;
    int TabsTo(int from, int to) const;
    void Start(std::string& out, const TerminalFrame& next);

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
