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
// that only those pixels travel on to the display.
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
    std::array<CellLook, kTextColumns * kTextRows> cells_{};
    std::array<uint8_t, 256 * 16> font_{};   // the glyph rows the cells were drawn with
    std::vector<PixelRect> changed_;
};

// The picture as an 8-bit RGB PNG, in memory; false with libpng's reason.
bool PngBytes(const Image& image, std::vector<uint8_t>& out, std::string& error);

// Writes an 8-bit RGB PNG, staged beside `path` and renamed over what is
// there (never through a link); false with a one-line reason on failure.
bool WritePng(const std::string& path, const Image& image, std::string& error);
