// icongen.cpp - makes the program's icon from the picture.
//
// Usage:
//     vox1_icongen PICTURE.bmp SIZE OUTPUT.png   the icon as a PNG file
//     vox1_icongen PICTURE.bmp SIZE OUTPUT.inc   the icon as RGBA bytes, top
//                                               row first, as "0x..," text
//                                               for a C++ array
//     vox1_icongen PICTURE.bmp SIZE OUTPUT.png.inc   the bytes of the PNG
//                                               file, as the same text
//
// The icon is the picture on a small monitor: a dark rounded bezel and, in
// it, the 320x200 picture shown at 4:3 as a VGA monitor shows mode 13h. Every
// size is drawn by supersampling the one shape, so small sizes are the large
// one filtered down, not a different drawing. The build makes the desktop's
// icons (16 to 256 pixels), the window's own icon and the favicons of the
// browser edition and of the exported site with it (see Icon.cmake), so the
// window, the desktop's menu and the web pages show the same icon. PICTURE.bmp is the file the build appends to the executable (a
// 65,078-byte BMP, 320x200, 256 colours, bottom row first); a new picture
// makes new icons.
//
// Exit codes: 0 written, 1 a file could not be read or written, 2 bad
// arguments or a picture of the wrong form.

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 200;
constexpr size_t kPictureFileBytes = 65'078;
constexpr size_t kColourTableOffset = 54;
constexpr size_t kPixelOffset = 1'078;

struct Picture {
    std::array<std::array<uint8_t, 3>, 256> colours{};   // red, green, blue
    std::vector<uint8_t> pixels;   // top row first
};

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;   // premultiplied while summing
};

// Reads the picture; gives the exit code for a failure, or 0.
int LoadPicture(const char* path, Picture& picture)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in || in.bad()) {
        std::fprintf(stderr, "vox1_icongen: cannot read %s\n", path);
        return 1;
    }
    if (file.size() != kPictureFileBytes || file[0] != 'B' || file[1] != 'M') {
        std::fprintf(stderr, "vox1_icongen: %s is not a BMP file of %zu bytes\n", path, kPictureFileBytes);
        return 2;
    }
    for (size_t i = 0; i < 256; ++i) {
        const uint8_t* entry = &file[kColourTableOffset + 4 * i];   // blue, green, red, 0
        picture.colours[i] = {entry[2], entry[1], entry[0]};
    }
    picture.pixels.resize(kPictureWidth * kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y) {
        const auto from = file.begin() + static_cast<std::ptrdiff_t>(kPixelOffset) + (kPictureHeight - 1 - y) * kPictureWidth;
        std::copy(from, from + kPictureWidth, picture.pixels.begin() + y * kPictureWidth);
    }
    return 0;
}

// Whether (x, y) lies in the rectangle [left, right) x [top, bottom) with
// corners rounded to radius.
bool InRoundedRect(double x, double y, double left, double top, double right, double bottom, double radius)
{
    if (x < left || x >= right || y < top || y >= bottom) return false;
    const double cx = std::clamp(x, left + radius, right - radius);
    const double cy = std::clamp(y, top + radius, bottom - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// The icon's colour at (x, y) of a unit square, (0, 0) its top left.
Rgba Shade(const Picture& picture, double x, double y)
{
    // The bezel: 15/16 of the width, 4:3 around a 4:3 screen.
    constexpr double kLeft = 1.0 / 32, kRight = 31.0 / 32;
    constexpr double kBezelHeight = (kRight - kLeft) * 3 / 4;
    constexpr double kTop = (1 - kBezelHeight) / 2, kBottom = kTop + kBezelHeight;
    constexpr double kBorder = 1.0 / 18;
    if (!InRoundedRect(x, y, kLeft, kTop, kRight, kBottom, 1.0 / 14)) return {};
    const double sLeft = kLeft + kBorder, sRight = kRight - kBorder;
    const double sTop = kTop + kBorder, sBottom = kBottom - kBorder;
    if (!InRoundedRect(x, y, sLeft, sTop, sRight, sBottom, 1.0 / 40)) {
        // Dark grey plastic, lit a little from above.
        const double light = 0.22 - 0.10 * (y - kTop) / kBezelHeight;
        return {light, light, light * 1.08, 1};
    }
    const int px = std::clamp(static_cast<int>((x - sLeft) / (sRight - sLeft) * kPictureWidth), 0, kPictureWidth - 1);
    const int py = std::clamp(static_cast<int>((y - sTop) / (sBottom - sTop) * kPictureHeight), 0, kPictureHeight - 1);
    const auto& c = picture.colours[picture.pixels[py * kPictureWidth + px]];
    return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, 1};
}

// The icon at size x size, RGBA with straight alpha, top row first.
std::vector<uint8_t> DrawIcon(const Picture& picture, int size)
{
    // Samples per pixel and side: a grid of at least 1024 x 1024 over the
    // whole icon, whatever its size.
    const int samples = std::max(4, 1024 / size);
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgba sum;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Rgba s = Shade(picture, (x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size);
                    sum.r += s.r * s.a;
                    sum.g += s.g * s.a;
                    sum.b += s.b * s.a;
                    sum.a += s.a;
                }
            }
            uint8_t* out = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            const auto channel = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            if (sum.a > 0) {
                out[0] = channel(sum.r / sum.a);
                out[1] = channel(sum.g / sum.a);
                out[2] = channel(sum.b / sum.a);
            }
            out[3] = channel(sum.a / (samples * samples));
        }
    }
    return rgba;
}

png_image IconImage(int size)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(size);
    png.height = static_cast<png_uint_32>(size);
    png.format = PNG_FORMAT_RGBA;
    return png;
}

bool WriteIconPng(const char* path, const std::vector<uint8_t>& rgba, int size)
{
    png_image png = IconImage(size);
    const bool written = png_image_write_to_file(&png, path, 0, rgba.data(), size * 4, nullptr) != 0;
    png_image_free(&png);
    return written;
}

// The same file's bytes, as a PNG file of the icon would hold them; empty
// where libpng fails.
std::vector<uint8_t> IconPngBytes(const std::vector<uint8_t>& rgba, int size)
{
    png_image png = IconImage(size);
    png_alloc_size_t bytes = 0;
    std::vector<uint8_t> file;
    if (png_image_write_get_memory_size(png, bytes, 0, rgba.data(), size * 4, nullptr) != 0) {
        file.resize(bytes);
        if (png_image_write_to_memory(&png, file.data(), &bytes, 0, rgba.data(), size * 4, nullptr) == 0) bytes = 0;
        file.resize(bytes);
    }
    png_image_free(&png);
    return file;
}

bool WriteArrayText(const char* path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path);
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x,", bytes[i]);
        out << hex << ((i + 1) % 16 == 0 ? '\n' : ' ');
    }
    out.close();
    return static_cast<bool>(out);
}

}   // namespace

int main(int argc, char** argv)
{
    const std::string output = argc == 4 ? argv[3] : "";
    const bool png = output.ends_with(".png"), pngBytes = output.ends_with(".png.inc");
    const int size = argc == 4 ? std::atoi(argv[2]) : 0;
    if (argc != 4 || size < 1 || size > 1024 || !(png || output.ends_with(".inc"))) {
        std::fprintf(stderr, "usage: vox1_icongen PICTURE.bmp SIZE OUTPUT.png|OUTPUT.inc|OUTPUT.png.inc\n");
        return 2;
    }
    Picture picture;
    if (const int failed = LoadPicture(argv[1], picture)) return failed;
    const std::vector<uint8_t> icon = DrawIcon(picture, size);
    bool written = false;
    if (png) {
        written = WriteIconPng(output.c_str(), icon, size);
    } else if (pngBytes) {
        const std::vector<uint8_t> file = IconPngBytes(icon, size);
        written = !file.empty() && WriteArrayText(output.c_str(), file);
    } else {
        written = WriteArrayText(output.c_str(), icon);
    }
    if (!written) {
        std::fprintf(stderr, "vox1_icongen: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
