// The screen as the monitor shows it: 9-dot cells, blink, cursor, mode 13h, PNG.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "frontend/render.h"
#include "platform/adapter.h"
#include "platform/bios.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace {

constexpr uint32_t kBlue = 0x0000AA, kYellow = 0xFFFF55, kGrey = 0xAAAAAA, kBlack = 0x000000;

class Render : public testing::Test {
protected:
    void SetUp() override { PowerOn(); }
    static void PutCell(int column, int row, uint8_t code, uint8_t attribute)
    {
        const auto offset = static_cast<uint16_t>((row * 80 + column) * 2);
        PokeB(kSegmentColourText, offset, code);
        PokeB(kSegmentColourText, static_cast<uint16_t>(offset + 1), attribute);
    }
    static uint32_t Pixel(const Image& image, int x, int y) { return image.pixels[static_cast<size_t>(y * image.width + x)]; }
    // The dots of one scan line of a cell, '#' for the colour `fg`, '.' otherwise.
    static std::string Line(const Image& image, int column, int row, int line, uint32_t fg)
    {
        std::string dots;
        for (int x = 0; x < 9; ++x) dots += Pixel(image, column * 9 + x, row * 16 + line) == fg ? '#' : '.';
        return dots;
    }
};

TEST_F(Render, TextCellsAreNineDotsWithTheGlyphFromPlaneTwo)
{
    PutCell(1, 0, 'A', 0x1E);
    Image image;
    RenderScreen(image, 0);
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 400);
    const uint8_t* glyph = GlyphRows('A');
    for (int line = 0; line < 16; ++line) {
        std::string want;
        for (int dot = 0; dot < 8; ++dot) want += (glyph[line] & (0x80 >> dot)) ? '#' : '.';
        want += '.';   // the ninth dot is background for a letter
        EXPECT_EQ(Line(image, 1, 0, line, kYellow), want) << "line " << line;
    }
}

TEST_F(Render, LineDrawingCodesRepeatTheEighthDot)
{
    PutCell(2, 1, 0xC4, 0x07);   // horizontal line: the ninth dot joins it to the next cell
    PutCell(3, 1, 0xB3, 0x07);   // vertical line, outside C0h-DFh: ninth dot stays background
    Image image;
    RenderScreen(image, 0);
    int joined = 0;
    for (int line = 0; line < 16; ++line) {
        const bool eighth = (GlyphRows(0xC4)[line] & 1) != 0;
        EXPECT_EQ(Pixel(image, 2 * 9 + 8, 16 + line) == kGrey, eighth) << "line " << line;
        joined += eighth;
        EXPECT_EQ(Pixel(image, 3 * 9 + 8, 16 + line), kBlack) << "line " << line;
    }
    EXPECT_GT(joined, 0);

    vga.attr[0x10] &= static_cast<uint8_t>(~0x04);   // line graphics off: the ninth dot is background
    RenderScreen(image, 0);
    for (int line = 0; line < 16; ++line) EXPECT_EQ(Pixel(image, 2 * 9 + 8, 16 + line), kBlack);
}

TEST_F(Render, BlinkingCellsHideTheirGlyphEverySixteenFrames)
{
    PutCell(0, 5, 0xDB, 0x9E);   // full block, blinking yellow on blue
    Image image;
    for (const int64_t frame : {0, 15, 32, 47}) {
        RenderScreen(image, frame);
        EXPECT_EQ(Pixel(image, 4, 5 * 16 + 8), kYellow) << "frame " << frame;
    }
    for (const int64_t frame : {16, 31, 48}) {
        RenderScreen(image, frame);
        EXPECT_EQ(Pixel(image, 4, 5 * 16 + 8), kBlue) << "frame " << frame;
    }
    vga.attr[0x10] &= static_cast<uint8_t>(~0x08);   // blink off: bit 7 is a bright background instead
    RenderScreen(image, 16);
    EXPECT_EQ(Pixel(image, 4, 5 * 16 + 8), kYellow);
}

TEST_F(Render, CursorBlinksOnItsScanLinesInTheCellColour)
{
    // After power-on the cursor sits at the top left with the default shape,
    // scan lines 13 and 14 of the cell.
    PutCell(0, 0, ' ', 0x0E);
    Image image;
    RenderScreen(image, 0);
    for (int line = 0; line < 16; ++line) {
        EXPECT_EQ(Line(image, 0, 0, line, kYellow), line == 13 || line == 14 ? "#########" : ".........") << line;
    }
    RenderScreen(image, 16);
    EXPECT_EQ(Line(image, 0, 0, 13, kYellow), ".........");
}

TEST_F(Render, Mode13hIsOneDacColourPerPixel)
{
    Regs r;
    r.ah = 0x00;
    r.al = 0x13;
    Int10(r);
    PokeB(kSegmentGraphics, 0, 1);
    PokeB(kSegmentGraphics, 319 + 199 * 320, 40);
    Image image;
    RenderScreen(image, 0);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(Pixel(image, 0, 0), kBlue);
    const Rgb c = DacColour(40);
    EXPECT_EQ(Pixel(image, 319, 199), uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
    EXPECT_EQ(Pixel(image, 1, 0), kBlack);
}

TEST_F(Render, PngHoldsExactlyTheRenderedPixels)
{
    PutCell(10, 10, 'W', 0x4F);
    Image image;
    RenderScreen(image, 0);
    const auto path = std::filesystem::temp_directory_path() / "vox1-render-test.png";
    std::string error;
    ASSERT_TRUE(WritePng(path.string(), image, error)) << error;

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&png, path.c_str()), 0);
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    ASSERT_NE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr), 0);
    ASSERT_EQ(static_cast<int>(png.width), 720);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
        ASSERT_EQ(p, image.pixels[i]) << "pixel " << i;
    }
    std::filesystem::remove(path);

    EXPECT_FALSE(WritePng("/nonexistent-folder/x.png", image, error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
}

}  // namespace
