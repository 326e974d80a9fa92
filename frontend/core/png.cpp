// png.cpp - the screen as a PNG file (screenshots), in memory or on disk,
// staged beside its name and put in place whole.
#include <png.h>

#include <cerrno>
#include <cstring>

#include "base/shown.h"
#include "base/staged_file.h"
#include "frontend/core/render.h"

// Packs the screen's pixels into RGB bytes, encodes them as PNG in memory and, for WritePng, puts
// the result on disk through a staged file. WritePng encodes before it stages, so a failed
// encoding leaves the disk untouched. Encoding failures carry libpng's message and file failures
// an errno text, both behind the same opening words.
bool PngBytes(const Image& image, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<uint8_t> rgb(image.pixels.size() * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];
        // 0xFF8040 becomes 255, 128, 64; the bits above the low 24 are dropped.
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
        if (png_image_write_to_memory(&png, out.data(), &size, 0, rgb.data(), image.width * 3, nullptr) != 0) {
            // The second call sets size to the bytes really written, so the buffer is cut to that.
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
        error = "cannot write the picture " + Quoted(path) + ": " + reason;
        return false;
    }
    StagedFile file;
    int failure = StageFile(file, path + ".");
    if (failure == 0) failure = WriteFully(file.fd, bytes.data(), bytes.size());
    // Runs even after a failed step, taking that step's code; only a final 0 counts as success.
    failure = FinishStagedFile(file, path, failure);
    if (failure == 0) return true;
    error = "cannot write the picture " + Quoted(path) + ": " + std::strerror(failure);
    return false;
}
