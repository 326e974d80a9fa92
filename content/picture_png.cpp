// picture_png.cpp - a PNG read with libpng's simplified interface; true
// colour reduced with libimagequant.
#include "content/picture_png.h"

#include "content/picture_block.h"

#if defined(__EMSCRIPTEN__)

// Same contract as the other variant for any input: `block` comes back empty and the text is not,
// so callers handle it as a failed read.
std::string PictureBlockFromPng(const std::string&, std::vector<uint8_t>& block)
{
    block.clear();
    return "the browser edition reads no picture.png";
}

#else

#include <libimagequant.h>
#include <png.h>

#include <array>
#include <memory>

namespace {

// Releases libpng's read state on every way out, including the early returns between the two read
// steps. It holds only a pointer, so it is declared after the image and goes first.
struct ImageEnd {
    png_image* image;
    ~ImageEnd() { png_image_free(image); }
};

// The true-colour pixels (RGBA, opaque) reduced to 256 colours, dithered.
std::string Reduce(const std::vector<uint8_t>& rgba, std::array<uint8_t, 256 * 3>& palette, std::vector<uint8_t>& rows)
{
    const std::unique_ptr<liq_attr, void (*)(liq_attr*)> attr(liq_attr_create(), liq_attr_destroy);
    if (!attr) return "not enough memory to reduce its colours";
    liq_set_max_colors(attr.get(), 256);
    // libimagequant reads the caller's pixels in place, so `rgba` must outlive this handle. The
    // final 0 selects the library's default gamma.
    const std::unique_ptr<liq_image, void (*)(liq_image*)> image(
        liq_image_create_rgba(attr.get(), rgba.data(), kPictureWidth, kPictureHeight, 0), liq_image_destroy);
    if (!image) return "its colours cannot be reduced";
    liq_result* raw = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK || raw == nullptr) return "its colours cannot be reduced";
    const std::unique_ptr<liq_result, void (*)(liq_result*)> result(raw, liq_result_destroy);
    liq_set_dithering_level(result.get(), 1.0f);
    rows.assign(static_cast<size_t>(kPixelBytes), 0);
    // The dithering level must be set before this call. The palette is fetched after it, because
    // remapping may still adjust the colours.
    if (liq_write_remapped_image(result.get(), image.get(), rows.data(), rows.size()) != LIQ_OK)
        return "its colours cannot be reduced";
    const liq_palette* colours = liq_get_palette(result.get());
    // An image may need fewer than 256 colours; the entries past `count` keep the zeros the caller
    // put there.
    for (unsigned c = 0; c < colours->count && c < 256; ++c) {
        palette[c * 3] = colours->entries[c].r;
        palette[c * 3 + 1] = colours->entries[c].g;
        palette[c * 3 + 2] = colours->entries[c].b;
    }
    return {};
}

}   // namespace

std::string PictureBlockFromPng(const std::string& png, std::vector<uint8_t>& block)
{
    block.clear();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const ImageEnd end{&image};
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return std::string("it is not a PNG that can be read (") + image.message + ")";
    // The buffers below have a fixed size and libpng writes width times height pixels, so any
    // other size has to be turned away before the second read step.
    if (image.width != static_cast<png_uint_32>(kPictureWidth) || image.height != static_cast<png_uint_32>(kPictureHeight))
        return "it is " + std::to_string(image.width) + "x" + std::to_string(image.height) + " pixels, not 320x200";
    const png_color black{0, 0, 0};   // where the picture is transparent
    std::array<uint8_t, 256 * 3> palette{};
    std::vector<uint8_t> rows;
    if ((image.format & PNG_FORMAT_FLAG_COLORMAP) != 0) {
        // A palette: its indices and colours as they are.
        image.format = PNG_FORMAT_RGB_COLORMAP;
        rows.assign(static_cast<size_t>(kPixelBytes), 0);
        // Each entry takes 3 bytes, so 256 of them just fill the 768-byte `palette`.
        if (image.colormap_entries > 256) return "its palette has more than 256 colours";
        if (!png_image_finish_read(&image, &black, rows.data(), 0, palette.data()))
            return std::string("it cannot be read (") + image.message + ")";
    } else {
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb(static_cast<size_t>(kPixelBytes) * 3);
        if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr))
            return std::string("it cannot be read (") + image.message + ")";
        std::vector<uint8_t> rgba(static_cast<size_t>(kPixelBytes) * 4);
        // The quantizer takes four bytes a pixel: pixel 1 moves from bytes 3-5 to bytes 4-6, and
        // byte 7 becomes 255, opaque.
        for (size_t i = 0; i < static_cast<size_t>(kPixelBytes); ++i) {
            rgba[i * 4] = rgb[i * 3];
            rgba[i * 4 + 1] = rgb[i * 3 + 1];
            rgba[i * 4 + 2] = rgb[i * 3 + 2];
            rgba[i * 4 + 3] = 255;
        }
        if (const std::string why = Reduce(rgba, palette, rows); !why.empty()) return why;
    }
    // Both branches leave the rows top first, one index a pixel; the encoder turns them over.
    block = EncodePictureBlock(palette, rows);
    return {};
}

#endif
