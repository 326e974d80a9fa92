// render.h - the adapter's screen as the monitor shows it, in RGB.
//
// Text modes at 720x400 (9-dot cells; the ninth column repeats the eighth
// for codes C0h-DFh), the font from plane 2, colours through the attribute
// palette and the DAC; mode 13h at 320x200. Used by the window and by the
// headless front end's screenshots, so both show the same pixels.
//
// RenderScreen draws the whole picture afresh (screenshots, tests). The
// window keeps a ScreenRenderer instead, which remembers how it drew every
// cell and redraws only the cells whose look changed, reporting where, so
// that only those pixels travel on to the display. Both it and the
// terminal keep the cells' looks in a TextLooks, which works out again only
// the looks that can have changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB, row by row
};

// A rectangle of the picture, in pixels.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// `frame` is the number of 70 Hz frames since power-on, for blinking
// (display.h's BlinkOn).
void RenderScreen(Image& image, int64_t frame);

// The looks of the 80x25 text cells (display.h's LookOfCell), kept from
// frame to frame. Each Update looks again only at the cells that can have
// changed: those the program wrote since (the adapter notes them), the
// blinking ones when the blink phase moves, where the cursor was and is
// when it moves or blinks; and at every cell when the colours, the blink
// or line-graphics mode or the start address changed, or after Forget.
// The window's renderer and the terminal's frames call it once a frame.
class TextLooks {
public:
    // How a cell's look changed in the last Update.
    enum Change : uint8_t { kSame = 0, kBlinkOnly = 1, kPixels = 2 };

    // Brings the looks up to date with the adapter in 70 Hz frame `frame`;
    // gives whether any changed.
    bool Update(int64_t frame);
    // The next Update looks at every cell and reports every one as changed.
    void Forget() { valid_ = false; }

    const TextLook& Screen() const { return screen_; }
    const CellLook& At(int column, int row) const { return looks_[Index(column, row)]; }
    Change ChangeAt(int column, int row) const { return static_cast<Change>(changes_[Index(column, row)]); }
    bool RowChanged(int row) const { return rowChanged_[static_cast<size_t>(row)]; }
    // Whether some cell blinks (the cursor aside).
    bool CellsBlink() const { return blinkingCells_ > 0; }

private:
    static size_t Index(int column, int row) { return static_cast<size_t>(row * kTextColumns + column); }
    void Look(size_t index, bool all);

    TextLook screen_;
    std::array<CellLook, kTextColumns * kTextRows> looks_{};
    std::array<uint8_t, kTextColumns * kTextRows> changes_{};
    std::array<bool, kTextColumns * kTextRows> candidates_{};
    std::array<bool, kTextRows> rowChanged_{};
    uint64_t seen_ = 0;   // the adapter's change count at the last Update
    int start_ = 0;
    int blinkingCells_ = 0;
    bool valid_ = false;
};

class ScreenRenderer {
public:
    // Brings Picture() up to date with the adapter as it looks in frame
    // `frame` and gives the rectangles that changed since the last call:
    // one per band of consecutive text rows with changed cells, spanning
    // the changed columns (in mode 13h, bands of changed lines). Empty when
    // nothing on screen changed; the whole picture after a mode change, the
    // first call or Forget(). The window calls it for every frame it shows.
    const std::vector<PixelRect>& Render(int64_t frame);
    const Image& Picture() const { return image_; }
    // The next Render draws and reports the whole picture.
    void Forget() { drawn_ = false; }
    // Whether the picture drawn last has something that blinks: a cursor
    // or a blinking cell.
    bool Blinks() const { return blinks_; }

private:
    void RenderText(int64_t frame);
    void RenderGraphics();
    void AddBand(int y, int height, int x, int width);

    Image image_;
    bool drawn_ = false;
    bool graphics_ = false;
    bool blinks_ = false;
    TextLooks looks_;
    std::array<uint8_t, 256 * 16> font_{};   // the glyph rows the cells were drawn with
    std::vector<PixelRect> changed_;
};

// The picture as an 8-bit RGB PNG, in memory; false with libpng's reason.
bool PngBytes(const Image& image, std::vector<uint8_t>& out, std::string& error);

// Writes an 8-bit RGB PNG; false with a one-line reason on failure.
bool WritePng(const std::string& path, const Image& image, std::string& error);
