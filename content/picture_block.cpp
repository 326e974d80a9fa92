// picture_block.cpp - finding the executable, and reading and checking the
// picture at its end.
#include "content/picture_block.h"

#include <fcntl.h>
#if !defined(__EMSCRIPTEN__)
#include <sys/auxv.h>
#endif
#if !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/shown.h"

namespace {

std::string overridePath;
// The name in messages of a picture held in memory; empty for a file.
std::string overrideName;
// An issue read at start brings its picture as a plain BMP file, with no seal.
bool sealless = false;

constexpr const char* kSelfExe = "/proc/self/exe";
constexpr const char* kUnknownExecutable = "the program's own file (the system names it nowhere)";

// The name the kernel was asked to run (AT_EXECFN) as an absolute path with
// its links resolved, taken once before main, while the current folder is
// the one it was started in; empty when it cannot be told.
std::string ResolvedExecFn()
{
#if defined(__EMSCRIPTEN__)
    return {};   // the browser page names the file it gives (OverridePictureSource)
#else
    const auto* name = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    if (name == nullptr || *name == '\0') return {};
    char path[PATH_MAX];
    if (::realpath(name, path) == nullptr || path[0] != '/') return {};
    return path;
#endif
}

const std::string& ExecutableFromExecFn()
{
    static const std::string resolved = ResolvedExecFn();
    return resolved;
}

// Taken at start, before anything can change the current folder.
[[maybe_unused]] const std::string& execFnAtStart = ExecutableFromExecFn();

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

std::string ExecutablePath()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink(kSelfExe, path, sizeof path - 1);
    if (length > 0 && path[0] == '/') return std::string(path, static_cast<size_t>(length));
    return ExecutableFromExecFn();
}

std::string PictureSourcePath()
{
    if (!overridePath.empty()) {
        return overridePath;
    }
    // The running program's own file, whatever it is called and wherever the
    // reader started it from: /proc names the very file that runs; without
    // /proc, the name the system was asked to run, resolved at start.
    struct stat info { };
    if (::stat(kSelfExe, &info) == 0) {
        return kSelfExe;
    }
    return ExecutableFromExecFn();
}

void OverridePictureSource(std::string path)
{
    overridePath = std::move(path);
    overrideName.clear();
}

void UseIssuePicture(std::string path)
{
    OverridePictureSource(std::move(path));
    sealless = true;
}

bool UseIssuePictureBlock(const std::vector<uint8_t>& block, std::string name, std::string& why)
{
#if defined(__EMSCRIPTEN__)
    (void)block;
    (void)name;
    why = "the browser edition holds no such file";
    return false;
#else
    // Open for the rest of the run; the emulated files open it by its path.
    const int fd = ::memfd_create("vox1-picture", MFD_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < block.size()) {
        const ssize_t put = ::write(fd, block.data() + done, block.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            why = put < 0 ? std::strerror(errno) : "nothing was written";
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0) {
        why = "the system has no /proc to open it by";
        ::close(fd);
        return false;
    }
    UseIssuePicture(path);
    overrideName = std::move(name);
    return true;
#endif
}

std::string PictureSourceName()
{
    if (!overrideName.empty()) return ShownValue(overrideName, kShownPathBytes);
    if (!overridePath.empty()) return ShownValue(overridePath, kShownPathBytes);
    const std::string path = ExecutablePath();
    return path.empty() ? std::string(kUnknownExecutable) : ShownValue(path, kShownPathBytes);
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
