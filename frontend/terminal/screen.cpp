// screen.cpp - building terminal frames from the adapter and
// painting the difference.
#include "frontend/terminal/screen.h"

#include <algorithm>
#include <array>
#include <optional>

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
// left; a word longer than a line is cut. Its part of the terminal is as
// wide as the terminal up to a line that holds it all, and as tall as the
// terminal up to a column's worth of letters.
constexpr int kRequestArea = 96;

void BuildRequest(TerminalFrame& frame, int columns, int rows)
{
    frame.Place(columns, rows, 0, 0, std::min(columns, kRequestArea), std::min(rows, kRequestArea));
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

// The picture is never drawn wider than this many cells (twice its pixels):
// beyond that a larger terminal only repeats its cells, at a cost that
// grows with the terminal.
constexpr int kMostPictureColumns = 2 * kGraphicsWidth;

void BuildGraphics(TerminalFrame& frame, int columns, int rows)
{
    // A half block is about as wide as it is tall, so the picture keeps its
    // 4:3 shape when it is W cells wide and 3W/8 cells (3W/4 pixels) tall.
    const int width = std::min({columns, static_cast<int>(int64_t{rows} * 8 / 3), kMostPictureColumns});
    const int height = std::min(rows, (3 * width + 4) / 8);
    const int left = (columns - std::max(width, 0)) / 2;
    const int top = (rows - std::max(height, 0)) / 2;
    if (width <= 0 || height <= 0) {
        frame.Place(columns, rows, 0, 0, 0, 0);
        return;
    }
    frame.Place(columns, rows, left, top, width, height);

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

// A terminal one row short shows all rows but one; in a larger terminal
// the screen sits in the middle, as on a monitor.
void PlaceText(TerminalFrame& frame, int columns, int rows, int omitted)
{
    const int height = omitted >= 0 ? kTextRows - 1 : kTextRows;
    frame.Place(columns, rows, (columns - kTextColumns) / 2, omitted >= 0 ? 0 : (rows - kTextRows) / 2, kTextColumns, height);
}

// The line of the drawn part that shows text row `row`.
int LineOf(int row, int omitted) { return row - (omitted >= 0 && row > omitted ? 1 : 0); }

// One text cell into the frame (and the kept screen); gives whether the
// picture depends on the blink phase for it. The terminal draws its own
// cursor, so only the cells' looks are taken.
bool PutText(TerminalFrame& frame, TerminalFrame* keep, const CellLook& look, int column, int row, int omitted,
             bool terminalBlinks)
{
    if (keep != nullptr) keep->At(column, row) = {look.character, look.fg, look.bg};
    if (row == omitted) return false;
    TerminalCell& cell = frame.Cell(column, LineOf(row, omitted));
    cell.code = look.character;
    cell.bg = look.bg;
    if (terminalBlinks && look.blinks) {
        cell.fg = look.fg;
        cell.blink = true;
        return false;
    }
    cell.fg = look.hidden ? look.bg : look.fg;
    cell.blink = false;
    return look.blinks;
}

void PutCursor(TerminalFrame& frame, TerminalFrame* keep, const CursorView& cursor, int omitted)
{
    // A cursor on the row left out is not shown rather than shown elsewhere.
    frame.cursor.visible = cursor.visible && cursor.row != omitted;
    frame.cursor.column = frame.left + cursor.column;
    frame.cursor.row = frame.top + LineOf(cursor.row, omitted);
    frame.cursor.block = cursor.lastLine - cursor.firstLine >= 7;
    if (keep != nullptr) {
        keep->cursor = frame.cursor;
        keep->cursor.column = cursor.column;
        keep->cursor.row = cursor.row;
    }
}

bool BuildText(TerminalFrame& frame, int columns, int rows, int64_t frameNumber, TerminalFrame* keep, int* leftOut,
               bool terminalBlinks)
{
    const TextLook screen = TextLookAt(frameNumber);
    int omitted = -1;
    if (rows < kTextRows) {
        omitted = RowToLeaveOut(screen, leftOut != nullptr ? *leftOut : -1);
        if (leftOut != nullptr) *leftOut = omitted;
    }
    PlaceText(frame, columns, rows, omitted);
    bool usesBlink = false;
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            usesBlink = PutText(frame, keep, LookOfCell(screen, column, row), column, row, omitted, terminalBlinks) || usesBlink;
        }
    }
    PutCursor(frame, keep, screen.cursor, omitted);
    return usesBlink;
}

}   // namespace

void TerminalFrame::Resize(int columnCount, int rowCount)
{
    columnCount = std::max(0, columnCount);
    rowCount = std::max(0, rowCount);
    // Past the bound, the top left part.
    const auto most = static_cast<int>(
        std::min(kMostWholeFrameCells / std::max<size_t>(1, static_cast<size_t>(columnCount)), static_cast<size_t>(rowCount)));
    Place(columnCount, rowCount, 0, 0, columnCount, most);
}

void TerminalFrame::Place(int columnCount, int rowCount, int areaLeft, int areaTop, int areaWidth, int areaHeight)
{
    columns = std::max(0, columnCount);
    rows = std::max(0, rowCount);
    width = std::clamp(areaWidth, 0, columns);
    height = std::clamp(areaHeight, 0, rows);
    left = std::clamp(areaLeft, 0, columns - width);
    top = std::clamp(areaTop, 0, rows - height);
    cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), TerminalCell{});
    changedRows.assign(static_cast<size_t>(height), true);
    tracked = false;
    cursor = {};
    margin_ = {};
}

bool TerminalTooSmall(int columns, int rows) { return columns < kTextColumns || rows < kShortTextRows; }

namespace {

// The kept text screen, for the main screen after the end: 80x25, sized
// once; null when this frame has nothing of the text screen.
TerminalFrame* KeptText(TerminalFrame* keepText, int columns, int rows)
{
    if (keepText == nullptr || ShowsGraphics() || TerminalTooSmall(columns, rows)) return nullptr;
    if (keepText->columns != kTextColumns || keepText->rows != kTextRows || keepText->width != kTextColumns
        || keepText->height != kTextRows) {
        keepText->Resize(kTextColumns, kTextRows);
    }
    return keepText;
}

}   // namespace

bool BuildTerminalFrame(TerminalFrame& frame, int columns, int rows, int64_t frameNumber, TerminalFrame* keepText,
                        int* leftOutRow, bool terminalBlinks)
{
    keepText = KeptText(keepText, columns, rows);
    if (ShowsGraphics()) {
        BuildGraphics(frame, columns, rows);
        return false;
    }
    if (TerminalTooSmall(columns, rows)) {
        BuildRequest(frame, columns, rows);
        return false;
    }
    return BuildText(frame, columns, rows, frameNumber, keepText, leftOutRow, terminalBlinks);
}

bool TerminalFrameBuilder::Build(TerminalFrame& frame, int columns, int rows, int64_t frameNumber, TerminalFrame* keepText,
                                 int* leftOutRow, bool terminalBlinks)
{
    if (ShowsGraphics() || TerminalTooSmall(columns, rows)) {
        valid_ = false;
        return BuildTerminalFrame(frame, columns, rows, frameNumber, keepText, leftOutRow, terminalBlinks);
    }
    keepText = KeptText(keepText, columns, rows);
    const bool whole = !valid_ || columns != columns_ || rows != rows_ || terminalBlinks != terminalBlinks_
        || (keepText != nullptr) != keeping_ || frame.columns != columns || frame.rows != rows;
    if (whole) looks_.Forget();
    looks_.Update(frameNumber);
    const TextLooks& looks = looks_;
    int omitted = -1;
    if (rows < kTextRows) {
        omitted = RowToLeaveOut(looks, leftOutRow != nullptr ? *leftOutRow : -1);
        if (leftOutRow != nullptr) *leftOutRow = omitted;
    }
    const bool rebuild = whole || omitted != omitted_;
    if (rebuild) PlaceText(frame, columns, rows, omitted);
    frame.changedRows.assign(static_cast<size_t>(frame.height), rebuild);
    for (int row = 0; row < kTextRows; ++row) {
        if (!rebuild && !looks.RowChanged(row)) continue;
        for (int column = 0; column < kTextColumns; ++column) {
            if (!rebuild && looks.ChangeAt(column, row) == TextLooks::kSame) continue;
            PutText(frame, keepText, looks.At(column, row), column, row, omitted, terminalBlinks);
        }
        if (row != omitted) frame.changedRows[static_cast<size_t>(LineOf(row, omitted))] = true;
    }
    PutCursor(frame, keepText, looks.Screen().cursor, omitted);
    frame.tracked = true;
    valid_ = true;
    columns_ = columns;
    rows_ = rows;
    omitted_ = omitted;
    terminalBlinks_ = terminalBlinks;
    keeping_ = keepText != nullptr;
    // As BuildText says: a blinking cell the terminal does not blink itself.
    return !terminalBlinks && looks.CellsBlink();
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
    marginBackground_ = kDefaultColour;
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

bool TerminalPainter::ShiftLeft(std::string& out, const TerminalFrame& next, int y, int first, int last)
{
    // A row whose changed span is the old span moved one cell to the left
    // (a ticker step): delete the first cell, which pulls the rest of the
    // line along, insert one at the end of the span to push back what lay
    // right of it, and only the cell that came in remains to be written.
    // Spans and cells are of the drawn part; the margin to its right is
    // blank, and comes back as it was.
    for (int i = first; i < last; ++i) {
        if (!Same(next.Cell(i, y), shown_.Cell(i + 1, y))) return false;
    }
    const int width = shown_.width, row = shown_.top + y;
    const bool rightMargin = shown_.left + width < shown_.columns;
    MoveTo(out, shown_.left + first, row, next);
    out += "\x1b[P";
    for (int i = first; i < width - 1; ++i) shown_.Cell(i, y) = shown_.Cell(i + 1, y);
    shown_.Cell(width - 1, y) = rightMargin ? TerminalCell{' ', kDefaultColour, marginBackground_} : kUnknownCell;
    if (shown_.left + last < shown_.columns - 1) {
        MoveTo(out, shown_.left + last, row, next);
        out += "\x1b[@";
        for (int i = width - 1; i > last; --i) shown_.Cell(i, y) = shown_.Cell(i - 1, y);
        shown_.Cell(last, y) = kUnknownCell;
    }
    return true;
}

// Where the terminal starts from: its colours reset, the tab stops at the
// screen's edges, and where the terminal erases in the colour in effect
// (bce), one erase of all of it in the most common background of the drawn
// part's blanks, margin included, as a monitor shows black around its
// picture; else blank around the drawn part in the terminal's own colours
// (its erase, where it was not just cleared) and blanks in them after a
// clear, or nothing known.
void TerminalPainter::Start(std::string& out, const TerminalFrame& next)
{
    out += "\x1b[0m";
    coloursKnown_ = false;
    blink_ = false;
    const std::optional<uint32_t> background = ErasingBackground(next);
    const bool margins = next.width < next.columns || next.height < next.rows;
    if (margins && !blank_ && !background) {
        out += "\x1b[2J";
        blank_ = true;
        ++wholeErases_;
    }
    shown_.Place(next.columns, next.rows, next.left, next.top, next.width, next.height);
    shown_.cells.assign(next.cells.size(), blank_ ? TerminalCell{} : kUnknownCell);
    if (margins && blank_) marginBackground_ = kDefaultColour;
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
    if (background) {
        out += "\x1b[";
        AppendColour(out, true, *background);
        out += "m\x1b[2J";
        fg_ = kDefaultColour;
        bg_ = *background;
        coloursKnown_ = true;
        shown_.cells.assign(next.cells.size(), TerminalCell{' ', kDefaultColour, *background});
        marginBackground_ = *background;
        ++wholeErases_;
    }
    blank_ = false;
}

// The background to erase the whole terminal in before drawing `next`: the
// most common one of the drawn part's blanks, where there are enough of them
// to be worth it and the terminal's erase paints in the colour in effect;
// nothing where a clear in the terminal's own colours left it so already.
std::optional<uint32_t> TerminalPainter::ErasingBackground(const TerminalFrame& next) const
{
    if (!abilities_.eraseInColour || abilities_.colours == TerminalAbilities::Colours::None) return std::nullopt;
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
    if (most < kWorthErasing || (blank_ && background == kDefaultColour)) return std::nullopt;
    return background;
}

// Row `y` of the drawn part of `frame` in the colours the terminal shows, so
// that a change it cannot show (a step of a fade between two of its
// colours) costs nothing. Neighbouring cells mostly share their colours:
// the last ones looked up are kept.
void TerminalPainter::Nearer(const TerminalFrame& frame, int y)
{
    const bool colourless = abilities_.colours == TerminalAbilities::Colours::None;
    uint32_t fgFrom = kDefaultColour, fgTo = Nearest(kDefaultColour, false);
    uint32_t bgFrom = kDefaultColour, bgTo = Nearest(kDefaultColour, true);
    for (int x = 0; x < frame.width; ++x) {
        const TerminalCell& cell = frame.Cell(x, y);
        if (cell.fg != fgFrom) fgFrom = cell.fg, fgTo = Nearest(cell.fg, false);
        if (cell.bg != bgFrom) bgFrom = cell.bg, bgTo = Nearest(cell.bg, true);
        TerminalCell& near = nearest_.Cell(x, y);
        near = {cell.code, fgTo, bgTo, cell.blink && abilities_.blink};
        // Without colours, text in its own background (hidden, or blinking
        // off) is not there at all.
        if (colourless && Nearest16(cell.fg) == Nearest16(cell.bg)) near.code = ' ';
    }
}

std::string TerminalPainter::Update(const TerminalFrame& frame)
{
    // Rows the frame says are as they were are as nearest_ has them; any
    // other place of the drawn part starts nearest_ again.
    const bool samePlace = valid_ && nearest_.SamePlace(frame) && shown_.SamePlace(frame);
    if (!nearest_.SamePlace(frame)) nearest_.Place(frame.columns, frame.rows, frame.left, frame.top, frame.width, frame.height);
    nearest_.cursor = frame.cursor;
    const bool everyRow = !samePlace || !frame.tracked;
    for (int y = 0; y < frame.height; ++y) {
        if (everyRow || frame.RowMayHaveChanged(y)) Nearer(frame, y);
    }
    const TerminalFrame& next = nearest_;
    std::string out;
    if (!samePlace) Start(out, next);
    for (int y = 0; y < next.height; ++y) {
        if (!everyRow && !frame.RowMayHaveChanged(y)) continue;
        int first = 0, last = next.width - 1;
        while (first <= last && Same(next.Cell(first, y), shown_.Cell(first, y))) ++first;
        while (last >= first && Same(next.Cell(last, y), shown_.Cell(last, y))) --last;
        if (first > last) continue;
        constexpr int kWorthShifting = 4;
        if (last - first >= kWorthShifting) ShiftLeft(out, next, y, first, last);
        for (int x = first; x <= last; ++x) {
            const TerminalCell& cell = next.Cell(x, y);
            if (Same(cell, shown_.Cell(x, y))) continue;
            MoveTo(out, next.left + x, next.top + y, next);
            SetColours(out, cell);
            PutCell(out, cell);
            shown_.Cell(x, y) = cell;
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
