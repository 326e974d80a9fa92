// png.cpp - the screen written as a PNG file (screenshots).
#include <png.h>

#include "frontend/core/render.h"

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
