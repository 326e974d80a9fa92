// source.cpp - finding the executable and checking the picture at its end.
#include "picture/source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <utility>

#include "platform/console.h"

namespace {

std::string overridePath;

constexpr const char* kSelfExe = "/proc/self/exe";
constexpr const char* kFallbackName = "vox1.exe";

// The place printed in the runtime-error line of a bad picture block.
constexpr uint32_t kBadBlockPlace = 0x0006'0054;

uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint32_t Le16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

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

[[noreturn]] void StopForBadBlock(const std::string& sentence)
{
    RuntimeErrorWithReason(100, kBadBlockPlace, sentence);
}

}  // namespace

std::string PictureSourcePath()
{
    if (!overridePath.empty()) {
        return overridePath;
    }
    // The running program's own file, whatever it is called and wherever the
    // reader started it from. Without /proc only the fixed name is left.
    struct stat info {};
    if (::stat(kSelfExe, &info) == 0) {
        return kSelfExe;
    }
    return kFallbackName;
}

void OverridePictureSource(std::string path)
{
    overridePath = std::move(path);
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
            return "give the BMP " + std::string(field.what) + " as " + std::to_string(value) +
                   " instead of " + std::to_string(field.expected);
        }
    }
    return {};
}

void CheckPictureBlock(DosFile& source, int64_t fileSize)
{
    const std::string name = PictureSourceName();
    if (fileSize < kPictureBlockBytes) {
        StopForBadBlock(name + " holds no picture: it is " + std::to_string(fileSize) +
                        " bytes long, shorter than the picture alone (65078 bytes).");
    }
    std::array<uint8_t, kPictureHeaderBytes> header{};
    DosSeek(source, fileSize - kPictureBlockBytes);
    DosRead(source, header.data(), kPictureHeaderBytes);
    std::string fault = PictureHeaderFault(header.data());
    if (!fault.empty()) {
        StopForBadBlock(name + " holds no intact picture at its end: the last 65078 bytes " + fault + ".");
    }
}
