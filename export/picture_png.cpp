// picture_png.cpp - the picture block read from the executable and turned
// into an indexed PNG with libpng.
#include "export/picture_png.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "content/picture_block.h"
#include "picture/source.h"

namespace {

// Closes the descriptor on every way out.
struct OpenFile {
    int fd;
    ~OpenFile() { if (fd >= 0) ::close(fd); }
};

}  // namespace

bool ReadPictureBlock(std::vector<uint8_t>& block, std::string& error)
{
    const std::string path = PictureSourcePath();
    const std::string name = PictureSourceName();
    OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    const off_t size = file.fd < 0 ? -1 : ::lseek(file.fd, 0, SEEK_END);
    if (size < 0) {
        error = "cannot read the picture from " + name + ": " + std::strerror(errno);
        return false;
    }
    if (size < kPictureBlockBytes) {
        error = name + " holds no picture: it is " + std::to_string(size) +
                " bytes long, shorter than the picture alone (65078 bytes)";
        return false;
    }
    block.resize(kPictureBlockBytes);
    size_t done = 0;
    while (done < block.size()) {
        const ssize_t got = ::pread(file.fd, block.data() + done, block.size() - done,
                                    size - kPictureBlockBytes + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error = "cannot read the picture from " + name + ": " + (got < 0 ? std::strerror(errno) : "the file got shorter");
            return false;
        }
        done += static_cast<size_t>(got);
    }
    if (const std::string fault = PictureHeaderFault(block.data()); !fault.empty()) {
        error = name + " holds no intact picture at its end: the last 65078 bytes " + fault;
        return false;
    }
    return true;
}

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
    const bool written = png_image_write_to_memory(&image, png.data(), &size, 0, &block[kPixelOffset], -kPictureWidth,
                                                   palette.data()) != 0;
    if (!written) error = std::string("cannot encode the picture as PNG: ") + image.message;
    png.resize(written ? size : 0);
    png_image_free(&image);
    return written;
}
