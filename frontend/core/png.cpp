// png.cpp - the screen as a PNG file (screenshots), in memory or on disk.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/core/render.h"

// Turns an Image into PNG data with libpng's simplified write interface, and can save it to disk.
// PngBytes packs the pixels into RGB bytes and encodes them in memory; WritePng calls it first and
// opens the file only once that has worked, so a failed encoding leaves an existing file alone.
// Both return false with a message in `error`.
bool PngBytes(const Image& image, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<uint8_t> rgb(image.pixels.size() * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];
        // Red sits in bits 16 to 23 and the top byte is dropped: 0x00AA5500 gives AA, 55, 00.
        rgb[i * 3] = static_cast<uint8_t>(p >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(p >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(p);
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // The first call only measures, the second writes.
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), image.width * 3, nullptr) != 0) {
        out.resize(size);
        // `size` goes in as the buffer's capacity and comes out as the bytes written, so the
        // resize below cuts any excess.
        if (png_image_write_to_memory(&png, out.data(), &size, 0, rgb.data(), image.width * 3, nullptr) != 0) {
            out.resize(size);
            return true;
        }
    }
    error = png.message;
    png_image_free(&png);
    return false;
}

bool WritePng(const std::string& path, const Image& image, std::string& error)
{
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!PngBytes(image, bytes, reason)) {
        error = "cannot write the picture '" + path + "': " + reason;
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int e = errno;
    // Buffered bytes may reach the disk only at fclose, so a full disk can show up first here.
    if (file != nullptr && std::fclose(file) != 0) written = false;
    if (!written) {
        error = "cannot write the picture '" + path + "': " + std::strerror(e != 0 ? e : EIO);
        return false;
    }
    return true;
}
