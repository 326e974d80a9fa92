// render.cpp - the adapter's screen in RGB, as the monitor draws it.
//
// A VGA in a text mode scans each character cell as 9 dots by 16 lines: the
// 8 dots of the glyph row from plane 2 and a ninth that shows the background,
// or, for the line-drawing codes C0h-DFh with line graphics enabled
// (attribute mode control bit 2), repeats the eighth dot so box lines join.
// Each dot's 4-bit colour goes through the attribute controller's palette to
// a DAC entry and from there to the screen. With blink enabled (mode control
// bit 3) attribute bit 7 is no background intensity but makes the foreground
// vanish into the background for 16 frames out of every 32; the cursor
// blinks on the same beat and takes the cell's foreground colour.
#include "frontend/render.h"

#include <png.h>

#include <array>
#include <cstdio>

#include "platform/adapter.h"
#include "platform/display.h"

namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;

uint32_t Pack(Rgb c) { return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }

void RenderText(Image& image, int64_t frame)
{
    image.width = kTextColumns * kCellWidth;
    image.height = kTextRows * kCellHeight;
    image.pixels.resize(static_cast<size_t>(image.width * image.height));

    std::array<uint32_t, 16> colours{};
    for (int i = 0; i < 16; ++i) colours[i] = Pack(DacColour(TextColourToDac(static_cast<uint8_t>(i))));

    const bool blinkEnabled = BlinkEnabled();
    const bool blinkOn = (frame / 16) % 2 == 0;
    const bool lineGraphics = (vga.attr[0x10] & 0x04) != 0;
    const CursorView cursor = Cursor();

    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const TextCell cell = CellAt(column, row);
            const int fgIndex = cell.attribute & 0x0F;
            const int bgIndex = blinkEnabled ? (cell.attribute >> 4) & 0x07 : cell.attribute >> 4;
            const uint32_t fg = colours[fgIndex];
            const uint32_t bg = colours[bgIndex];
            const bool hidden = blinkEnabled && (cell.attribute & 0x80) != 0 && !blinkOn;
            const bool ninthRepeats = lineGraphics && cell.character >= 0xC0 && cell.character <= 0xDF;
            const bool cursorHere = cursor.visible && blinkOn && cursor.column == column && cursor.row == row;
            const uint8_t* glyph = GlyphRows(cell.character);

            uint32_t* out = &image.pixels[static_cast<size_t>(row * kCellHeight * image.width + column * kCellWidth)];
            for (int line = 0; line < kCellHeight; ++line, out += image.width) {
                if (cursorHere && line >= cursor.firstLine && line <= cursor.lastLine) {
                    for (int dot = 0; dot < kCellWidth; ++dot) out[dot] = fg;
                    continue;
                }
                const unsigned bits = hidden ? 0u : glyph[line];
                for (int dot = 0; dot < 8; ++dot) out[dot] = (bits & (0x80u >> dot)) ? fg : bg;
                out[8] = (ninthRepeats && (bits & 1u)) ? fg : bg;
            }
        }
    }
}

void RenderGraphics(Image& image)
{
    image.width = kGraphicsWidth;
    image.height = kGraphicsHeight;
    image.pixels.resize(static_cast<size_t>(image.width * image.height));

    std::array<uint32_t, 256> colours{};
    for (int i = 0; i < 256; ++i) colours[i] = Pack(DacColour(static_cast<uint8_t>(i)));

    uint32_t* out = image.pixels.data();
    for (int y = 0; y < kGraphicsHeight; ++y) {
        for (int x = 0; x < kGraphicsWidth; ++x) *out++ = colours[PixelAt(x, y)];
    }
}

}  // namespace

void RenderScreen(Image& image, int64_t frame)
{
    if (ShowsGraphics()) {
        RenderGraphics(image);
    } else {
        RenderText(image, frame);
    }
}

bool WritePng(const std::string& path, const Image& image, std::string& error)
{
    std::vector<uint8_t> rgb(image.pixels.size() * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];
        rgb[i * 3] = static_cast<uint8_t>(p >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(p >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(p);
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), image.width * 3, nullptr) == 0) {
        error = "cannot write the picture '" + path + "': " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
