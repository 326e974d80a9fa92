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
#include "base/staged_file.h"

namespace {

std::string overridePath;
// An issue read at start brings its picture as a plain BMP file, with no seal.
bool sealless = false;
// An issue's picture held as its bytes, and its name in messages; empty
// when the picture is a file's.
std::vector<uint8_t> heldBlock;
std::string heldName;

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
    if (!heldBlock.empty()) return {};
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
    sealless = false;
    DropIssuePictureBlock();
}

void UseIssuePicture(std::string path)
{
    OverridePictureSource(std::move(path));
    sealless = true;
}

void UseIssuePictureBlock(std::vector<uint8_t> block, std::string name)
{
    heldBlock = std::move(block);
    heldName = std::move(name);
}

void DropIssuePictureBlock()
{
    heldBlock.clear();
    heldName.clear();
}

namespace {

// A new file of memory with the held block in it, at its start: opened by
// its descriptor, it needs no /proc to be found by, and nothing is left on
// any disk.
int HeldBlockFile()
{
#if defined(__EMSCRIPTEN__)
    errno = ENOSYS;   // the browser page carries an issue's picture as a file
    return -1;
#else
    const int fd = ::memfd_create("vox1-picture", MFD_CLOEXEC);
    if (fd < 0) return -1;
    const int e = WriteFully(fd, heldBlock.data(), heldBlock.size());
    if (e != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        const int why = e != 0 ? e : errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    return fd;
#endif
}

}   // namespace

int OpenPictureSource()
{
    if (!heldBlock.empty()) return HeldBlockFile();
    const std::string path = PictureSourcePath();
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

std::string PictureSourceName()
{
    if (!heldBlock.empty()) return ShownValue(heldName, kShownPathBytes);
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

namespace {

// ReadPictureBlock of the open file `fd`, which it closes.
PictureState ReadPictureBlockOf(int fd, const std::string& name, std::vector<uint8_t>& block, std::string& fault)
{
    OpenFile file{fd};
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
    if (sealless || !heldBlock.empty()) return PictureState::Intact;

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

}   // namespace

PictureState ReadPictureBlock(const std::string& path, const std::string& name, std::vector<uint8_t>& block, std::string& fault)
{
    return ReadPictureBlockOf(::open(path.c_str(), O_RDONLY | O_CLOEXEC), name, block, fault);
}

PictureState ReadPictureSource(std::vector<uint8_t>& block, std::string& fault)
{
    const int fd = OpenPictureSource();
    return ReadPictureBlockOf(fd, PictureSourceName(), block, fault);
}
