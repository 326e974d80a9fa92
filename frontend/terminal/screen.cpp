// screen.cpp - building terminal frames from the adapter and
// painting the difference.
#include "frontend/terminal/screen.h"

#include <algorithm>
#include <array>

#include "content/issue.h"
#include "frontend/terminal/rows.h"
#include "platform/display.h"

namespace {

// A cell no real frame holds, so comparing against it always finds a change.
constexpr TerminalCell kUnknownCell{0, 0xFE000000, 0xFE000000};

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kLightGrey = 0xAAAAAA;
constexpr uint8_t kUpperHalfBlock = 0xDF;

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

// The request in the edition's words, with the size needed and the size
// there is, word by word in lines as wide as the terminal from the top
// left; a word longer than a line is cut.
void BuildRequest(TerminalFrame& frame, int columns, int rows)
{
    std::string words(CurrentEdition().enlargeRequest);
    for (const std::string& size : {std::to_string(kTextColumns) + "x" + std::to_string(kShortTextRows),
                                    std::to_string(columns) + "x" + std::to_string(rows)}) {
        const size_t at = words.find("%s");
        if (at != std::string::npos) words.replace(at, 2, size);
    }
    int column = 0, row = 0;
    for (size_t start = 0; start < words.size() && row < rows;) {
        size_t end = words.find(' ', start);
        if (end == std::string::npos) end = words.size();
        const int length = static_cast<int>(end - start);
        if (column > 0 && column + 1 + length > columns) {
            column = 0;
            ++row;
        } else if (column > 0) {
            ++column;   // the space between words
        }
        for (size_t i = start; i < end && row < rows; ++i) {
            if (column == columns) {
                column = 0;
                ++row;
                if (row == rows) break;
            }
            frame.At(column++, row).code = static_cast<uint8_t>(words[i]);
        }
        start = end + 1;
    }
}

void BuildGraphics(TerminalFrame& frame, int columns, int rows)
{
    // A half block is about as wide as it is tall, so the picture keeps its
    // 4:3 shape when it is W cells wide and 3W/8 cells (3W/4 pixels) tall.
    const int width = std::min(columns, rows * 8 / 3);
    const int height = std::min(rows, (3 * width + 4) / 8);
    if (width <= 0 || height <= 0) return;
    const int left = (columns - width) / 2;
    const int top = (rows - height) / 2;

    const std::array<uint32_t, 256> colours = DacPalette();
    for (int y = 0; y < height; ++y) {
        // Nearest pixel to the middle of each half cell.
        const int upper = ((4 * y + 1) * kGraphicsHeight) / (4 * height);
        const int lower = ((4 * y + 3) * kGraphicsHeight) / (4 * height);
        for (int x = 0; x < width; ++x) {
            const int source = ((2 * x + 1) * kGraphicsWidth) / (2 * width);
            TerminalCell& cell = frame.At(left + x, top + y);
            cell.code = kUpperHalfBlock;
            cell.fg = colours[PixelAt(source, upper)];
            cell.bg = colours[PixelAt(source, lower)];
        }
    }
}

bool BuildText(TerminalFrame& frame, int64_t frameNumber, TerminalFrame* keep, int* leftOut, bool terminalBlinks)
{
    // The terminal draws its own cursor, so only the cells' looks are taken.
    const TextLook screen = TextLookAt(frameNumber);
    // A terminal one row short shows all rows but one; in a larger terminal
    // the screen sits in the middle, as on a monitor.
    int omitted = -1;
    if (frame.rows < kTextRows) {
        omitted = RowToLeaveOut(screen, leftOut != nullptr ? *leftOut : -1);
        if (leftOut != nullptr) *leftOut = omitted;
    }
    const int left = (frame.columns - kTextColumns) / 2, top = omitted >= 0 ? 0 : (frame.rows - kTextRows) / 2;
    const auto lineOf = [&](int row) { return top + row - (omitted >= 0 && row > omitted ? 1 : 0); };
    bool usesBlink = false;
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const CellLook look = LookOfCell(screen, column, row);
            if (keep != nullptr) keep->At(column, row) = {look.character, look.fg, look.bg};
            if (row == omitted) continue;
            TerminalCell& cell = frame.At(left + column, lineOf(row));
            cell.code = look.character;
            cell.bg = look.bg;
            if (terminalBlinks && look.blinks) {
                cell.fg = look.fg;
                cell.blink = true;
                continue;
            }
            cell.fg = look.hidden ? look.bg : look.fg;
            usesBlink = usesBlink || look.blinks;
        }
    }
    const CursorView& cursor = screen.cursor;
    // A cursor on the row left out is not shown rather than shown elsewhere.
    frame.cursor.visible = cursor.visible && cursor.row != omitted;
    frame.cursor.column = left + cursor.column;
    frame.cursor.row = lineOf(cursor.row);
    frame.cursor.block = cursor.lastLine - cursor.firstLine >= 7;
    if (keep != nullptr) {
        keep->cursor = frame.cursor;
        keep->cursor.column = cursor.column;
        keep->cursor.row = cursor.row;
    }
    return usesBlink;
}

}   // namespace

void TerminalFrame::Resize(int columnCount, int rowCount)
{
    columns = columnCount;
    rows = rowCount;
    cells.assign(static_cast<size_t>(std::max(0, columns * rows)), TerminalCell{});
    cursor = {};
}

bool TerminalTooSmall(int columns, int rows) { return columns < kTextColumns || rows < kShortTextRows; }

bool BuildTerminalFrame(TerminalFrame& frame, int columns, int rows, int64_t frameNumber, TerminalFrame* keepText,
                        int* leftOutRow, bool terminalBlinks)
{
    frame.Resize(columns, rows);
    if (keepText != nullptr && (ShowsGraphics() || TerminalTooSmall(columns, rows))) {
        keepText = nullptr;   // nothing of the text screen in this frame
    }
    if (keepText != nullptr && (keepText->columns != kTextColumns || keepText->rows != kTextRows)) {
        keepText->Resize(kTextColumns, kTextRows);
    }
    if (ShowsGraphics()) {
        BuildGraphics(frame, columns, rows);
        return false;
    }
    if (TerminalTooSmall(columns, rows)) {
        BuildRequest(frame, columns, rows);
        return false;
    }
    return BuildText(frame, frameNumber, keepText, leftOutRow, terminalBlinks);
}

int Nearest16(uint32_t rgb, bool eight)
{
    // The PC's own sixteen, in the order of the SGR colours.
    static constexpr uint32_t kColours[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
                                              0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
    const auto channel = [](uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); };
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < (eight ? 8 : 16); ++i) {
        int distance = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = channel(rgb, shift) - channel(kColours[i], shift);
            distance += d * d;
        }
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int Xterm256(uint32_t rgb)
{
    const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF), b = static_cast<int>(rgb & 0xFF);
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    const auto nearestLevel = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i) {
            if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
        }
        return best;
    };
    const int ri = nearestLevel(r), gi = nearestLevel(g), bi = nearestLevel(b);
    const auto distance = [&](int cr, int cg, int cb) { return (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b); };
    const int cubeDistance = distance(kLevels[ri], kLevels[gi], kLevels[bi]);
    const int grey = std::clamp(((r + g + b) / 3 - 3) / 10, 0, 23);
    const int greyLevel = 8 + grey * 10;
    if (distance(greyLevel, greyLevel, greyLevel) < cubeDistance) return 232 + grey;
    return 16 + 36 * ri + 6 * gi + bi;
}

uint32_t NoColourLook(uint32_t colour, bool background, const TerminalAbilities& abilities)
{
    const int index = Nearest16(colour);
    uint32_t looks = 0;
    if (!background && index > 8 && abilities.bold) {   // the bright ones but dark grey
        looks = kLookBold;
    } else if (background && index != 0) {
        looks = abilities.reverse ? kLookReverse : abilities.underline ? kLookUnderline : abilities.bold ? kLookBold : 0;
    }
    return looks == 0 ? kDefaultColour : kLookColour | looks;
}

void TerminalPainter::Invalidate()
{
    valid_ = false;
    blank_ = false;
    column_ = row_ = -1;
    coloursKnown_ = false;
    cursorKnown_ = false;
}

void TerminalPainter::Cleared()
{
    Invalidate();
    blank_ = true;
}

uint32_t TerminalPainter::Nearest(uint32_t colour, bool background) const
{
    using Colours = TerminalAbilities::Colours;
    if (colour == kDefaultColour || (colour & 0xFF000000) == kPaletteColour) return colour;
    switch (abilities_.colours) {
    case Colours::None: return NoColourLook(colour, background, abilities_);
    case Colours::Eight: return kPaletteColour | static_cast<uint32_t>(Nearest16(colour, background || !abilities_.boldBright));
    case Colours::Sixteen: return kPaletteColour | static_cast<uint32_t>(Nearest16(colour));
    case Colours::Palette256: return kPaletteColour | static_cast<uint32_t>(Xterm256(colour));
    case Colours::TrueColour: break;
    }
    return colour;
}

void TerminalPainter::AppendColour(std::string& out, bool background, uint32_t colour, bool boldOn) const
{
    using Colours = TerminalAbilities::Colours;
    if (abilities_.colours == Colours::None) return;
    colour = Nearest(colour, background);
    const bool eight = abilities_.colours == Colours::Eight;
    if (colour == kDefaultColour) {
        if (!background && boldOn) out += "22;";
        out += background ? "49" : "39";
        return;
    }
    if (abilities_.colours != Colours::TrueColour) {
        const int index = static_cast<int>(colour & 0xFF);
        if (abilities_.colours == Colours::Palette256) {
            out += background ? "48;5;" : "38;5;";
            AppendNumber(out, index);
        } else if (eight && !background) {
            // Bright text is bold text on terminals of eight colours.
            if (index >= 8 && !boldOn) out += "1;";
            if (index < 8 && boldOn) out += "22;";
            AppendNumber(out, 30 + index % 8);
        } else {
            AppendNumber(out, (background ? 40 : 30) + (index >= 8 ? 60 + index - 8 : index));
        }
        return;
    }
    out += background ? "48;2;" : "38;2;";
    AppendNumber(out, static_cast<int>(colour >> 16 & 0xFF));
    out += ';';
    AppendNumber(out, static_cast<int>(colour >> 8 & 0xFF));
    out += ';';
    AppendNumber(out, static_cast<int>(colour & 0xFF));
}

bool TerminalPainter::BoldFor(uint32_t fg) const
{
    return abilities_.colours == TerminalAbilities::Colours::Eight && abilities_.boldBright && (fg & 0xFF000000) == kPaletteColour
        && (fg & 0xFF) >= 8;
}

int TerminalPainter::TabsTo(int from, int to) const
{
    // How many tabs from column `from` land on `to`, a tab stop; 0 where
    // tabs cannot get there.
    if (std::find(stops_.begin(), stops_.end(), to) == stops_.end() || from >= to) return 0;
    return static_cast<int>(std::count_if(stops_.begin(), stops_.end(), [&](int stop) { return stop > from && stop <= to; }));
}

bool TerminalPainter::Same(const TerminalCell& a, const TerminalCell& b) const
{
    // After an erase in the background colour a blank is a blank whatever
    // colour its text would have.
    return a == b || (abilities_.eraseInColour && a.code == ' ' && b.code == ' ' && a.bg == b.bg);
}

void TerminalPainter::SetColours(std::string& out, const TerminalCell& cell)
{
    const bool blink = cell.blink && abilities_.blink;
    const bool blinkChanges = blink != blink_;
    if (abilities_.colours == TerminalAbilities::Colours::None) {
        // The looks of text and background together, each turned on or off
        // as it changes; after ESC [ 0 m (before they are known) all are off.
        const auto looks = [](uint32_t fg, uint32_t bg) { return ((fg | bg) & kLookColour) != 0 ? (fg | bg) & 0xFF : 0; };
        const uint32_t now = coloursKnown_ ? looks(fg_, bg_) : 0, next = looks(cell.fg, cell.bg);
        struct Sgr {
            uint32_t look;
            const char *on, *off;
        };
        static constexpr Sgr kLooks[] = {{kLookBold, "1", "22"}, {kLookUnderline, "4", "24"}, {kLookReverse, "7", "27"}};
        std::string changes;
        for (const Sgr& sgr : kLooks) {
            if ((now & sgr.look) == (next & sgr.look)) continue;
            if (!changes.empty()) changes += ';';
            changes += (next & sgr.look) != 0 ? sgr.on : sgr.off;
        }
        if (!changes.empty()) out += "\x1b[" + changes + "m";
        if (blinkChanges) out += blink ? "\x1b[5m" : "\x1b[25m";
        fg_ = cell.fg;
        bg_ = cell.bg;
        coloursKnown_ = true;
        blink_ = blink;
        return;
    }
    const bool fgChanges = !coloursKnown_ || cell.fg != fg_;
    const bool bgChanges = !coloursKnown_ || cell.bg != bg_;
    if (!fgChanges && !bgChanges && !blinkChanges) return;
    out += "\x1b[";
    // After ESC [ 0 m (which comes before colours are known) bold is off.
    const bool boldOn = coloursKnown_ && BoldFor(fg_);
    if (blinkChanges) out += blink ? "5" : "25";
    if (blinkChanges && (fgChanges || bgChanges)) out += ';';
    if (fgChanges) AppendColour(out, false, cell.fg, boldOn);
    if (fgChanges && bgChanges) out += ';';
    if (bgChanges) AppendColour(out, true, cell.bg);
    out += 'm';
    fg_ = cell.fg;
    bg_ = cell.bg;
    blink_ = blink;
    coloursKnown_ = true;
}

void TerminalPainter::PutCell(std::string& out, const TerminalCell& cell)
{
    out += charset_->Bytes(cell.code);
    ++column_;
    // Autowrap is off, but after the last column the cursor's place is
    // left to the terminal; move it explicitly next time.
    if (column_ >= shown_.columns) column_ = -1;
}

void TerminalPainter::MoveTo(std::string& out, int column, int row, const TerminalFrame& next)
{
    if (row_ == row && column_ == column) return;
    if (row_ == row && !stops_.empty()) {
        // The tab stops at the screen's edges: one tab from the cell before,
        // or a carriage return and one or two tabs from anywhere on the row.
        const int ahead = column_ >= 0 ? TabsTo(column_, column) : 0;
        const int fromStart = TabsTo(0, column);
        if (ahead == 1 && column - column_ > 1) {
            out += '\t';
            column_ = column;
            return;
        }
        if (fromStart >= 1 && fromStart <= 2 && (column_ < 0 || column < column_)) {
            out += '\r';
            out.append(static_cast<size_t>(fromStart), '\t');
            column_ = column;
            return;
        }
    }
    if (row_ == row && column_ >= 0 && column > column_) {
        // Writing the cells in between again is often shorter than a move,
        // when they are already in the colours in effect.
        const int gap = column - column_;
        const size_t moveBytes = gap == 1 ? 3 : 3 + std::to_string(gap).size();
        size_t rewriteBytes = 0;
        bool sameColours = coloursKnown_;
        for (int i = column_; i < column && sameColours; ++i) {
            const TerminalCell& cell = next.At(i, row);
            sameColours = cell.fg == fg_ && cell.bg == bg_ && cell.blink == blink_ && cell == shown_.At(i, row);
            rewriteBytes += charset_->Bytes(cell.code).size();
        }
        if (sameColours && rewriteBytes <= moveBytes) {
            for (int i = column_; i < column; ++i) out += charset_->Bytes(next.At(i, row).code);
        } else {
            out += "\x1b[";
            if (gap > 1) AppendNumber(out, gap);
            out += 'C';
        }
    } else if (row_ == row && column == 0) {
        out += '\r';
    } else if (row_ == row) {
        out += "\x1b[";
        AppendNumber(out, column + 1);
        out += 'G';
    } else if (row_ >= 0 && row == row_ + 1) {
        // Output processing is off: a line feed only moves down, and the
        // column is then set as on the same row.
        out += '\n';
        row_ = row;
        MoveTo(out, column, row, next);
        return;
    } else if (column == 0 && row == 0) {
        out += "\x1b[H";
    } else {
        out += "\x1b[";
        AppendNumber(out, row + 1);
        out += ';';
        AppendNumber(out, column + 1);
        out += 'H';
    }
    column_ = column;
    row_ = row;
}

bool TerminalPainter::ShiftLeft(std::string& out, const TerminalFrame& next, int row, int first, int last)
{
    // A row whose changed span is the old span moved one cell to the left
    // (a ticker step): delete the first cell, which pulls the rest of the
    // line along, insert one at the end of the span to push back what lay
    // right of it, and only the cell that came in remains to be written.
    for (int i = first; i < last; ++i) {
        if (!Same(next.At(i, row), shown_.At(i + 1, row))) return false;
    }
    const int columns = shown_.columns;
    MoveTo(out, first, row, next);
    out += "\x1b[P";
    for (int i = first; i < columns - 1; ++i) shown_.At(i, row) = shown_.At(i + 1, row);
    shown_.At(columns - 1, row) = kUnknownCell;
    if (last < columns - 1) {
        MoveTo(out, last, row, next);
        out += "\x1b[@";
        for (int i = columns - 1; i > last; --i) shown_.At(i, row) = shown_.At(i - 1, row);
        shown_.At(last, row) = kUnknownCell;
    }
    return true;
}

// Where the terminal starts from: its colours reset, the tab stops at the
// screen's edges, and an erase in the most common background of blanks
// where that paints them all at once; else blanks in the terminal's own
// colours after a clear, or nothing known.
void TerminalPainter::Start(std::string& out, const TerminalFrame& next)
{
    shown_.columns = next.columns;
    shown_.rows = next.rows;
    shown_.cells.assign(next.cells.size(), blank_ ? TerminalCell{} : kUnknownCell);
    out += "\x1b[0m";
    coloursKnown_ = false;
    blink_ = false;
    valid_ = true;
    stops_.clear();
    if (abilities_.tabStops && next.columns >= kTextColumns) {
        // The first and the last column of the screen, centred as it is.
        const int left = (next.columns - kTextColumns) / 2;
        out += "\x1b[3g";
        for (const int stop : {left, left + kTextColumns - 1}) {
            if (stop == 0) continue;   // a carriage return gets there
            MoveTo(out, stop, 0, next);
            out += "\x1bH";
            stops_.push_back(stop);
        }
    }
    if (abilities_.eraseInColour && abilities_.colours != TerminalAbilities::Colours::None) {
        uint32_t background = kDefaultColour;
        size_t most = 0;
        std::vector<std::pair<uint32_t, size_t>> counts;
        for (const TerminalCell& cell : next.cells) {
            if (cell.code != ' ') continue;
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == cell.bg; });
            if (it == counts.end()) it = counts.insert(counts.end(), {cell.bg, 0});
            if (++it->second > most) {
                most = it->second;
                background = cell.bg;
            }
        }
        constexpr size_t kWorthErasing = 32;
        if (most >= kWorthErasing && !(blank_ && background == kDefaultColour)) {
            out += "\x1b[";
            AppendColour(out, true, background);
            out += "m\x1b[2J";
            shown_.cells.assign(next.cells.size(), TerminalCell{' ', kDefaultColour, background});
            fg_ = kDefaultColour;
            bg_ = background;
            blink_ = false;
            coloursKnown_ = true;
        }
    }
    blank_ = false;
}

std::string TerminalPainter::Update(const TerminalFrame& frame)
{
    // The frame in the colours the terminal shows, so that a change it
    // cannot show (a step of a fade between two of its colours) costs nothing.
    nearest_.columns = frame.columns;
    nearest_.rows = frame.rows;
    nearest_.cursor = frame.cursor;
    nearest_.cells.resize(frame.cells.size());
    const bool colourless = abilities_.colours == TerminalAbilities::Colours::None;
    for (size_t i = 0; i < frame.cells.size(); ++i) {
        const TerminalCell& cell = frame.cells[i];
        TerminalCell& near = nearest_.cells[i];
        near = {cell.code, Nearest(cell.fg, false), Nearest(cell.bg, true), cell.blink && abilities_.blink};
        // Without colours, text in its own background (hidden, or blinking
        // off) is not there at all.
        if (colourless && Nearest16(cell.fg) == Nearest16(cell.bg)) near.code = ' ';
    }
    const TerminalFrame& next = nearest_;
    std::string out;
    if (!valid_ || shown_.columns != next.columns || shown_.rows != next.rows) Start(out, next);
    for (int row = 0; row < next.rows; ++row) {
        int first = 0, last = next.columns - 1;
        while (first <= last && Same(next.At(first, row), shown_.At(first, row))) ++first;
        while (last >= first && Same(next.At(last, row), shown_.At(last, row))) --last;
        if (first > last) continue;
        constexpr int kWorthShifting = 4;
        if (last - first >= kWorthShifting) ShiftLeft(out, next, row, first, last);
        for (int column = first; column <= last; ++column) {
            const TerminalCell& cell = next.At(column, row);
            if (Same(cell, shown_.At(column, row))) continue;
            MoveTo(out, column, row, next);
            SetColours(out, cell);
            PutCell(out, cell);
            shown_.At(column, row) = cell;
        }
    }

    const TerminalCursor& cursor = next.cursor;
    if (cursor.visible) {
        if (!cursorKnown_ || !cursorShown_.visible || cursorShown_.block != cursor.block) {
            out += cursor.block ? "\x1b[1 q" : "\x1b[3 q";   // blinking block or underline
        }
        MoveTo(out, cursor.column, cursor.row, next);
        if (!cursorKnown_ || !cursorShown_.visible) out += "\x1b[?25h";
    } else if (!cursorKnown_ || cursorShown_.visible) {
        out += "\x1b[?25l";
    }
    cursorShown_ = cursor;
    cursorKnown_ = true;
    return out;
}

std::string TextScreenForShell(const TerminalFrame& text, bool trueColour, const TerminalCharset& charset)
{
    return TextScreenForShell(text, TerminalPainter::PlainAbilities(trueColour), charset);
}

std::string TextScreenForShell(const TerminalFrame& text, const TerminalAbilities& abilities, const TerminalCharset& charset)
{
    const auto blank = [](const TerminalCell& cell) {
        return (cell.code == ' ' || cell.code == 0x00 || cell.code == 0xFF) && cell.bg == kBlack;
    };
    const auto rowEnd = [&](int row) {
        int end = text.columns;
        while (end > 0 && blank(text.At(end - 1, row))) --end;
        return end;
    };
    int lastRow = text.rows - 1;
    while (lastRow >= 0 && rowEnd(lastRow) == 0) --lastRow;

    const TerminalPainter colours(abilities);
    const bool colourless = abilities.colours == TerminalAbilities::Colours::None;
    std::string out;
    for (int row = 0; row <= lastRow; ++row) {
        uint32_t fg = 0xFE000000, bg = 0xFE000000;
        bool bold = false;
        const int end = rowEnd(row);
        for (int column = 0; column < end; ++column) {
            TerminalCell cell = text.At(column, row);
            if (cell.fg == kLightGrey) cell.fg = kDefaultColour;
            if (cell.bg == kBlack) cell.bg = kDefaultColour;
            if (!colourless && (cell.fg != fg || cell.bg != bg)) {
                out += "\x1b[";
                colours.AppendColour(out, false, cell.fg, bold);
                out += ';';
                colours.AppendColour(out, true, cell.bg);
                out += 'm';
                fg = cell.fg;
                bg = cell.bg;
                const uint32_t near = colours.Nearest(fg, false);
                bold = abilities.colours == TerminalAbilities::Colours::Eight && abilities.boldBright
                    && (near & 0xFF000000) == kPaletteColour && (near & 0xFF) >= 8;
            }
            out += charset.Bytes(cell.code);
        }
        if (end > 0 && !colourless) out += "\x1b[0m";
        out += "\r\n";
    }
    return out;
}
