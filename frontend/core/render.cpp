// render.cpp - the adapter's screen in RGB, as the monitor draws it.
//
// A VGA in a text mode scans each character cell as 9 dots by 16 lines: the
// 8 dots of the glyph row from plane 2 and a ninth that shows the background,
// or, for the line-drawing codes C0h-DFh with line graphics enabled
// (attribute mode control bit 2), repeats the eighth dot so box lines join.
// Each dot's 4-bit colour goes through the attribute controller's palette to
// a DAC entry and from there to the screen. How each cell looks (colours,
// blinking, cursor, the ninth dot) is display.h's LookOfCell, which the
// terminal's frames use as well.
#include "frontend/core/render.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/display.h"

namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kTextWidth = kTextColumns * kCellWidth;
constexpr int kTextHeight = kTextRows * kCellHeight;

void DrawCell(Image& image, int column, int row, const CellLook& look)
{
    const uint8_t* glyph = GlyphRows(look.character);
    uint32_t* out = &image.pixels[static_cast<size_t>(row * kCellHeight * image.width + column * kCellWidth)];
    for (int line = 0; line < kCellHeight; ++line, out += image.width) {
        if (line >= look.cursorFirst && line <= look.cursorLast) {
            for (int dot = 0; dot < kCellWidth; ++dot) out[dot] = look.fg;
            continue;
        }
        const unsigned bits = look.hidden ? 0u : glyph[line];
        for (int dot = 0; dot < 8; ++dot) out[dot] = (bits & (0x80u >> dot)) ? look.fg : look.bg;
        out[8] = (look.ninthRepeats && (bits & 1u)) ? look.fg : look.bg;
    }
}

// Sizes the picture; true when it had another size before.
bool Resize(Image& image, int width, int height)
{
    if (image.width == width && image.height == height) return false;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width * height), 0);
    return true;
}

}   // namespace

void RenderScreen(Image& image, int64_t frame)
{
    if (ShowsGraphics()) {
        Resize(image, kGraphicsWidth, kGraphicsHeight);
        const std::array<uint32_t, 256> colours = DacPalette();
        uint32_t* out = image.pixels.data();
        for (int y = 0; y < kGraphicsHeight; ++y) {
            for (int x = 0; x < kGraphicsWidth; ++x) *out++ = colours[PixelAt(x, y)];
        }
        return;
    }
    Resize(image, kTextWidth, kTextHeight);
    const TextLook screen = TextLookAt(frame);
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) DrawCell(image, column, row, LookOfCell(screen, column, row));
    }
}

const std::vector<PixelRect>& ScreenRenderer::Render(int64_t frame)
{
    changed_.clear();
    const bool graphics = ShowsGraphics();
    if (graphics) {
        RenderGraphics();
        blinks_ = false;
    } else {
        RenderText(frame);
    }
    graphics_ = graphics;
    drawn_ = true;
    return changed_;
}

void ScreenRenderer::RenderText(int64_t frame)
{
    const bool whole = Resize(image_, kTextWidth, kTextHeight) || !drawn_ || graphics_;
    if (whole) looks_.Forget();
    looks_.Update(frame);
    blinks_ = looks_.Screen().cursor.visible || looks_.CellsBlink();

    // A glyph rewritten in plane 2 redraws the cells that show it; fonts
    // are often loaded again unchanged, which must cost nothing.
    std::array<bool, 256> glyphChanged{};
    bool anyGlyph = false;
    for (int code = 0; code < 256; ++code) {
        const uint8_t* rows = GlyphRows(static_cast<uint8_t>(code));
        uint8_t* kept = &font_[static_cast<size_t>(code * kCellHeight)];
        if (std::memcmp(rows, kept, kCellHeight) != 0) {
            std::memcpy(kept, rows, kCellHeight);
            glyphChanged[static_cast<size_t>(code)] = true;
            anyGlyph = true;
        }
    }

    for (int row = 0; row < kTextRows; ++row) {
        if (!whole && !anyGlyph && !looks_.RowChanged(row)) continue;
        int first = kTextColumns, last = -1;
        for (int column = 0; column < kTextColumns; ++column) {
            const CellLook& look = looks_.At(column, row);
            if (!whole && looks_.ChangeAt(column, row) != TextLooks::kPixels && !glyphChanged[look.character]) continue;
            DrawCell(image_, column, row, look);
            first = std::min(first, column);
            last = column;
        }
        if (last >= 0) AddBand(row * kCellHeight, kCellHeight, first * kCellWidth, (last - first + 1) * kCellWidth);
    }
}

void TextLooks::Look(size_t index, bool all)
{
    const int column = static_cast<int>(index % kTextColumns), row = static_cast<int>(index / kTextColumns);
    const CellLook look = LookOfCell(screen_, column, row);
    CellLook& kept = looks_[index];
    uint8_t change = kSame;
    if (all || !(look == kept)) {
        change = kPixels;
    } else if (look.blinks != kept.blinks) {
        change = kBlinkOnly;
    }
    if (change == kSame) return;
    blinkingCells_ += (look.blinks ? 1 : 0) - (valid_ && kept.blinks ? 1 : 0);
    kept = look;
    changes_[index] = change;
    rowChanged_[static_cast<size_t>(row)] = true;
}

bool TextLooks::Update(int64_t frame)
{
    const TextLook now = TextLookAt(frame);
    const uint64_t changes = AdapterChanges();
    const int start = TextStartAddress();
    const auto sameCursor = [](const CursorView& a, const CursorView& b) {
        return a.visible == b.visible && a.column == b.column && a.row == b.row && a.firstLine == b.firstLine
            && a.lastLine == b.lastLine;
    };
    const bool all = !valid_ || start != start_ || now.colours != screen_.colours || now.blinkEnabled != screen_.blinkEnabled
        || now.lineGraphics != screen_.lineGraphics;
    changes_.fill(kSame);
    rowChanged_.fill(false);
    const TextLook before = screen_;
    screen_ = now;
    if (all) {
        if (!valid_) blinkingCells_ = 0;
        for (size_t i = 0; i < looks_.size(); ++i) Look(i, !valid_);
    } else {
        bool any = TextCellsWrittenSince(seen_, candidates_);
        // Only a blinking cell looks different in the other blink phase.
        if (now.blinkOn != before.blinkOn && blinkingCells_ > 0) {
            for (size_t i = 0; i < looks_.size(); ++i) candidates_[i] = candidates_[i] || looks_[i].blinks;
            any = true;
        }
        if (now.blinkOn != before.blinkOn || !sameCursor(now.cursor, before.cursor)) {
            for (const CursorView* cursor : {&before.cursor, &now.cursor}) {
                if (!cursor->visible) continue;
                candidates_[Index(cursor->column, cursor->row)] = true;
                any = true;
            }
        }
        // Row by row, passing over the rows without a cell to look at.
        for (int row = 0; any && row < kTextRows; ++row) {
            const bool* first = &candidates_[Index(0, row)];
            if (std::find(first, first + kTextColumns, true) == first + kTextColumns) continue;
            for (int column = 0; column < kTextColumns; ++column) {
                if (first[column]) Look(Index(column, row), false);
            }
        }
    }
    valid_ = true;
    seen_ = changes;
    start_ = start;
    return std::any_of(rowChanged_.begin(), rowChanged_.end(), [](bool changed) { return changed; });
}

void ScreenRenderer::RenderGraphics()
{
    const bool whole = Resize(image_, kGraphicsWidth, kGraphicsHeight) || !drawn_ || !graphics_;
    const std::array<uint32_t, 256> colours = DacPalette();
    uint32_t* out = image_.pixels.data();
    for (int y = 0; y < kGraphicsHeight; ++y, out += kGraphicsWidth) {
        bool changed = whole;
        for (int x = 0; x < kGraphicsWidth; ++x) {
            const uint32_t colour = colours[PixelAt(x, y)];
            if (out[x] == colour) continue;
            out[x] = colour;
            changed = true;
        }
        if (changed) AddBand(y, 1, 0, kGraphicsWidth);
    }
}

// Joins a band that starts where the last one ends into it, widened to
// cover both column ranges: one rectangle per run of changed rows.
void ScreenRenderer::AddBand(int y, int height, int x, int width)
{
    if (!changed_.empty()) {
        PixelRect& last = changed_.back();
        if (last.y + last.height == y) {
            const int left = std::min(last.x, x);
            const int right = std::max(last.x + last.width, x + width);
            last.x = left;
            last.width = right - left;
            last.height += height;
            return;
        }
    }
    changed_.push_back({x, y, width, height});
}
