// picture_block.cpp - finding the executable, and reading and checking the
// picture at its end.
#include "content/picture_block.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

std::string overridePath;
// An issue read at start brings its picture as a plain BMP file, with no seal.
bool sealless = false;

constexpr const char* kSelfExe = "/proc/self/exe";
constexpr const char* kFallbackName = "vox1.exe";

uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

struct HeaderField {
    int offset;
    int size;
    int64_t expected;
    const char* what;
};

// The fields that fix the shape the viewer relies on; resolution, image size
// and colour counts are not read by anyone and may hold anything.
constexpr std::array<HeaderField, 8> kHeaderFields{{
    {2, 4, kPictureBlockBytes, "file size"},
    {10, 4, kPixelOffset, "pixel data offset"},
    {14, 4, 40, "info header size"},
    {18, 4, kPictureWidth, "width"},
    {22, 4, kPictureHeight, "height"},
    {26, 2, 1, "number of planes"},
    {28, 2, 8, "number of bits per pixel"},
    {30, 4, 0, "compression"},
}};

// Closes the descriptor on every way out.
struct OpenFile {
    int fd;
    ~OpenFile()
    {
        if (fd >= 0) ::close(fd);
    }
};

// All of `size` bytes at `offset`, or the reason they could not be read.
std::string ReadAt(int fd, uint8_t* into, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, into + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::strerror(errno);
        if (got == 0) return "the file got shorter";
        done += static_cast<size_t>(got);
    }
    return {};
}

std::string Hex(uint32_t v)
{
    char text[12];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

}   // namespace

std::string PictureSourcePath()
{
    if (!overridePath.empty()) {
        return overridePath;
    }
    // The running program's own file, whatever it is called and wherever the
    // reader started it from. Without /proc only the fixed name is left.
    struct stat info { };
    if (::stat(kSelfExe, &info) == 0) {
        return kSelfExe;
    }
    return kFallbackName;
}

void OverridePictureSource(std::string path) { overridePath = std::move(path); }

void UseIssuePicture(std::string path)
{
    overridePath = std::move(path);
    sealless = true;
}

std::string PictureSourceName()
{
    std::string path = PictureSourcePath();
    if (path != kSelfExe) {
        return path;
    }
    std::array<char, 4096> target{};
    ssize_t length = ::readlink(kSelfExe, target.data(), target.size() - 1);
    if (length <= 0) {
        return path;
    }
    return std::string(target.data(), static_cast<size_t>(length));
}

std::string PictureHeaderFault(const uint8_t* header)
{
    if (header[0] != 'B' || header[1] != 'M') {
        return "do not begin with the BMP signature \"BM\"";
    }
    for (const HeaderField& field : kHeaderFields) {
        const uint8_t* at = header + field.offset;
        // Width and height are signed in a BMP (a negative height means rows
        // stored top row first), so the numbers are shown signed.
        int64_t value = field.size == 4 ? static_cast<int32_t>(Le32(at)) : static_cast<int64_t>(Le16(at));
        if (value != field.expected) {
            return "give the BMP " + std::string(field.what) + " as " + std::to_string(value) + " instead of "
                + std::to_string(field.expected);
        }
    }
    return {};
}

std::string PictureBlockFault(const std::string& name, int64_t fileSize, const uint8_t* header)
{
    if (fileSize < kPictureBlockBytes) {
        return name + " holds no picture: it is " + std::to_string(fileSize)
            + " bytes long, shorter than the picture alone (65078 bytes)";
    }
    const std::string fault = PictureHeaderFault(header);
    if (fault.empty()) return {};
    return name + " holds no intact picture at its end: the last 65078 bytes " + fault;
}

PictureState ReadPictureBlock(const std::string& path, const std::string& name, std::vector<uint8_t>& block, std::string& fault)
{
    OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    const off_t size = file.fd < 0 ? -1 : ::lseek(file.fd, 0, SEEK_END);
    if (size < 0) {
        fault = "cannot read the picture from " + name + ": " + std::strerror(errno);
        return PictureState::Missing;
    }
    block.assign(static_cast<size_t>(kPictureBlockBytes), 0);
    if (size >= kPictureBlockBytes) {
        if (const std::string why = ReadAt(file.fd, block.data(), block.size(), size - kPictureBlockBytes); !why.empty()) {
            fault = "cannot read the picture from " + name + ": " + why;
            return PictureState::Missing;
        }
    }
    fault = PictureBlockFault(name, size, block.data());
    if (!fault.empty()) return PictureState::Missing;
    // An issue's own picture is a plain BMP file: no build sealed it.
    if (sealless) return PictureState::Intact;

    std::array<uint8_t, kPictureSealBytes> seal{};
    if (size < kPictureBlockBytes + kPictureSealBytes
        || !ReadAt(file.fd, seal.data(), seal.size(), size - kPictureBlockBytes - kPictureSealBytes).empty()
        || !std::equal(kPictureSealTag.begin(), kPictureSealTag.end(), seal.begin())) {
        fault = name + " carries no checksum of its picture: it was not made by the build that draws it";
        return PictureState::Damaged;
    }
    const std::array<uint8_t, kPictureSealBytes> expected = PictureSeal(block.data());
    if (seal != expected) {
        fault = name + " holds a damaged picture: its 65078 bytes give CRC-32 " + Hex(Le32(expected.data() + 4)) + ", not the "
            + Hex(Le32(seal.data() + 4)) + " the build sealed it with";
        return PictureState::Damaged;
    }
    return PictureState::Intact;
}
