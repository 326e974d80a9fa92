// picture_png.cpp - the picture block read from the executable and turned
// into an indexed PNG with libpng.
#include "export/picture_png.h"

#include <png.h>

#include <array>

#include "content/picture_block.h"

bool PicturePng(const std::vector<uint8_t>& block, std::string& png, std::string& error)
{
    // The BMP's table holds (blue, green, red, unused) at full 8 bits.
    std::array<uint8_t, 256 * 3> palette{};
    for (size_t i = 0; i < 256; ++i) {
        const uint8_t* entry = &block[kPictureHeaderBytes + i * 4];
        palette[i * 3] = entry[2];
        palette[i * 3 + 1] = entry[1];
        palette[i * 3 + 2] = entry[0];
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kPictureWidth;
    image.height = kPictureHeight;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    png.assign(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
    png_alloc_size_t size = png.size();
    // The BMP stores its bottom row first; a negative stride tells libpng so.
    const bool written
        = png_image_write_to_memory(&image, png.data(), &size, 0, &block[kPixelOffset], -kPictureWidth, palette.data()) != 0;
    if (!written) error = std::string("cannot encode the picture as PNG: ") + image.message;
    png.resize(written ? size : 0);
    png_image_free(&image);
    return written;
}
