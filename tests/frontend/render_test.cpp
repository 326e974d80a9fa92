// The screen as the monitor shows it: 9-dot cells, blink, cursor, mode 13h, PNG;
// the incremental renderer against the full one.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

#include "frontend/core/render.h"
#include "frontend/core/scaling.h"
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

// Every kind of change the adapter can see, at random, between frames: the
// incremental renderer must show what a full render shows, and every pixel
// that changed must lie in a rectangle it reported.
TEST_F(Render, IncrementalRenderMatchesTheFullRenderAfterRandomChanges)
{
    std::mt19937 random(1993);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto setMode = [](uint8_t mode) {
        Regs r;
        r.ah = 0x00;
        r.al = mode;
        Int10(r);
    };
    ScreenRenderer renderer;
    Image before, full;
    int64_t frame = 0;
    for (int step = 0; step < 400; ++step) {
        const int changes = below(4);
        for (int n = 0; n < changes; ++n) {
            switch (below(12)) {
            case 0:
            case 1:
            case 2: PutCell(below(80), below(25), static_cast<uint8_t>(below(256)), static_cast<uint8_t>(below(256))); break;
            case 3:   // one DAC entry, through the ports
                OutB(kPortDacWriteIndex, static_cast<uint8_t>(below(64)));
                for (int c = 0; c < 3; ++c) OutB(kPortDacData, static_cast<uint8_t>(below(64)));
                break;
            case 4: vga.attr[static_cast<size_t>(below(16))] = static_cast<uint8_t>(below(64)); break;
            case 5: vga.planes[2][static_cast<size_t>(below(256) * 32 + below(16))] = static_cast<uint8_t>(below(256)); break;
            case 6: vga.attr[0x10] ^= static_cast<uint8_t>(below(2) ? 0x08 : 0x04); break;   // blink or line graphics
            case 7:   // the cursor moves or changes shape
                vga.crtc[0x0F] = static_cast<uint8_t>(below(256));
                vga.crtc[0x0E] = static_cast<uint8_t>(below(8));
                vga.crtc[0x0A] = static_cast<uint8_t>(below(20) | (below(6) == 0 ? 0x20 : 0));
                vga.crtc[0x0B] = static_cast<uint8_t>(below(20));
                break;
            case 8: vga.crtc[0x0D] = static_cast<uint8_t>(below(3) * 80); break;   // scrolled by whole rows
            case 9: frame += below(40); break;   // the blink phase moves
            case 10:
                if (below(10) == 0) setMode(0x13);
                if (ShowsGraphics())
                    PokeB(kSegmentGraphics, static_cast<uint16_t>(below(64000)), static_cast<uint8_t>(below(256)));
                break;
            case 11:
                if (ShowsGraphics() && below(3) == 0) setMode(0x03);
                break;
            }
        }
        const std::vector<PixelRect> rects = renderer.Render(frame);
        const Image& picture = renderer.Picture();
        RenderScreen(full, frame);
        ASSERT_EQ(picture.width, full.width) << "step " << step;
        ASSERT_EQ(picture.height, full.height) << "step " << step;
        ASSERT_TRUE(picture.pixels == full.pixels) << "step " << step;
        if (before.width == picture.width && before.height == picture.height) {
            // Put back what was there before inside the rectangles: the rest must already be.
            Image outside = picture;
            for (const PixelRect& r : rects) {
                for (int y = r.y; y < r.y + r.height; ++y) {
                    const size_t at = static_cast<size_t>(y * picture.width + r.x);
                    std::copy_n(&before.pixels[at], r.width, &outside.pixels[at]);
                }
            }
            ASSERT_TRUE(outside.pixels == before.pixels) << "step " << step << ": a change outside the rectangles";
            if (changes == 0) {
                EXPECT_TRUE(rects.empty()) << "step " << step;
            }
        } else {
            ASSERT_EQ(rects.size(), 1u) << "step " << step;
            EXPECT_EQ(rects[0], (PixelRect{0, 0, picture.width, picture.height})) << "step " << step;
        }
        before = picture;
    }
}

TEST_F(Render, IncrementalRenderReportsOnlyTheRowsThatChanged)
{
    ScreenRenderer renderer;
    renderer.Render(0);
    EXPECT_TRUE(renderer.Render(1).empty());

    // A ticker step: row 24 moves, and only it is reported.
    for (int column = 2; column < 78; ++column) PutCell(column, 24, static_cast<uint8_t>('a' + column % 26), 0x1E);
    EXPECT_EQ(renderer.Render(2), (std::vector<PixelRect>{{2 * 9, 24 * 16, 76 * 9, 16}}));

    // Two cells on adjacent rows make one band; a row further down its own.
    PutCell(5, 3, 'X', 0x07);
    PutCell(9, 4, 'y', 0x07);
    PutCell(0, 10, 'z', 0x07);
    EXPECT_EQ(renderer.Render(3), (std::vector<PixelRect>{{5 * 9, 3 * 16, 5 * 9, 32}, {0, 10 * 16, 9, 16}}));

    // A font loaded again unchanged costs nothing; a changed glyph redraws
    // the cells that show it.
    vga.planes[2][('X' * 32) + 4] ^= 0x18;
    EXPECT_EQ(renderer.Render(4), (std::vector<PixelRect>{{5 * 9, 3 * 16, 9, 16}}));
}

// The sharp view, pixel by pixel as its sampling tables say: each output
// pixel mixes its two picture columns, (c * (256 - w) + d * w + 128) >> 8 a
// channel, in its upper and its lower picture row, and then those two. The
// shortcuts for rows that repeat the row above and for columns that repeat
// one picture column give exactly that, at the window's sizes (as wide as
// the picture, whole multiples, neither), whole and a rectangle at a time,
// in the surface's layout and another.
TEST(SharpView, EveryPixelIsItsTwoRowsAndColumnsMixed)
{
    std::mt19937 random(43);
    const auto mix = [](uint32_t p, uint32_t q, int w) {
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t c = p >> shift & 0xFF, d = q >> shift & 0xFF;
            out |= ((c * static_cast<uint32_t>(256 - w) + d * static_cast<uint32_t>(w) + 128) >> 8) << shift;
        }
        return out;
    };
    struct Case {
        int pictureWidth, pictureHeight, width, height;
    };
    const Case cases[] = {{720, 400, 720, 540}, {720, 400, 640, 480}, {720, 400, 1440, 1080}, {720, 400, 2880, 2160},
                          {720, 400, 760, 570}, {320, 200, 720, 540}, {320, 200, 1280, 960},  {320, 200, 2880, 2160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictureWidth) + "x" + std::to_string(c.pictureHeight) + " at " + std::to_string(c.width)
                     + "x" + std::to_string(c.height));
        // A few colours in runs, as text and pictures have them.
        Image picture;
        picture.width = c.pictureWidth;
        picture.height = c.pictureHeight;
        const uint32_t colours[] = {0x000000, 0xAAAAAA, 0xFFFF55, 0x0000AA, 0x123456};
        uint32_t colour = 0;
        for (int i = 0; i < c.pictureWidth * c.pictureHeight; ++i) {
            if (random() % 5 == 0) colour = colours[random() % 5];
            picture.pixels.push_back(colour);
        }
        const SharpAxis sx = SharpAxisFor(c.pictureWidth, c.width), sy = SharpAxisFor(c.pictureHeight, c.height);
        for (const bool swapped : {false, true}) {
            PixelTarget target;
            target.alpha = 0xFF000000;
            if (swapped) std::swap(target.redShift, target.blueShift);
            const auto shown = [&](uint32_t p) {
                return swapped ? (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF) | 0xFF000000 : p | 0xFF000000;
            };
            std::vector<uint32_t> whole(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
            std::vector<uint32_t> byRects(whole.size(), 0x77777777);
            const TargetRect all{0, 0, c.width, c.height};
            const auto onto = [&](std::vector<uint32_t>& pixels) {
                PixelTarget t = target;
                t.pixels = reinterpret_cast<uint8_t*>(pixels.data());
                t.pitch = c.width * 4;
                return t;
            };
            EXPECT_EQ(SharpOnto(onto(whole), all, picture, {0, 0, c.pictureWidth, c.pictureHeight}, sx, sy), all);
            size_t wrong = 0;
            for (int y = 0; y < c.height; ++y) {
                const auto yi = static_cast<size_t>(y);
                const uint32_t* upper = &picture.pixels[static_cast<size_t>(sy.a[yi] * c.pictureWidth)];
                const uint32_t* lower = &picture.pixels[static_cast<size_t>(sy.b[yi] * c.pictureWidth)];
                for (int x = 0; x < c.width; ++x) {
                    const auto xi = static_cast<size_t>(x);
                    const int a = sx.a[xi], b = sx.b[xi], w = sx.weight[xi];
                    const uint32_t want = mix(mix(upper[a], upper[b], w), mix(lower[a], lower[b], w), sy.weight[yi]);
                    wrong += whole[yi * static_cast<size_t>(c.width) + xi] == shown(want) ? 0 : 1;
                }
            }
            EXPECT_EQ(wrong, 0u);
            // Rectangles of every shape, tiling the picture: the same pixels.
            for (int top = 0; top < c.pictureHeight;) {
                const int rows = std::min(c.pictureHeight - top, 1 + static_cast<int>(random() % 40));
                for (int left = 0; left < c.pictureWidth;) {
                    const int columns = std::min(c.pictureWidth - left, 1 + static_cast<int>(random() % 200));
                    SharpOnto(onto(byRects), all, picture, {left, top, columns, rows}, sx, sy);
                    left += columns;
                }
                top += rows;
            }
            EXPECT_TRUE(byRects == whole);
        }
    }
}

}   // namespace
