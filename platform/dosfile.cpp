// dosfile.cpp - byte-record file access with DOS's failure numbers.
#include "platform/dosfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/console.h"
#include "platform/staged_file.h"

namespace {

// Where each kind of operation stops the program; printed as SSSS:OOOO.
enum Place : uint32_t {
    kPlaceOpen = 0x0001'0010,
    kPlaceCreate = 0x0001'0020,
    kPlaceSize = 0x0001'0030,
    kPlaceSeek = 0x0001'0040,
    kPlaceRead = 0x0001'0050,
    kPlaceWrite = 0x0001'0060,
    kPlaceEof = 0x0001'0070,
    kPlaceClose = 0x0001'0080,
    kPlaceRename = 0x0001'0090,
    kPlaceCommit = 0x0001'00A0,
};

[[noreturn]] void Fail(int errnoValue, uint32_t place) { RuntimeError(DosErrorFor(errnoValue), place); }

// Linux answers ENOENT both for a missing file and for a missing folder on
// its path; DOS tells the two apart (2 file not found, 3 path not found).
[[noreturn]] void FailOpen(int errnoValue, const std::string& name, uint32_t place)
{
    if (errnoValue == ENOENT) {
        const size_t slash = name.find_last_of('/');
        struct stat st {};
        if (slash != std::string::npos && ::stat(name.substr(0, slash == 0 ? 1 : slash).c_str(), &st) != 0) {
            RuntimeError(3, place);
        }
    }
    Fail(errnoValue, place);
}

// DOS has no file number for a file that is not open: 103 "file not open".
void RequireOpen(const DosFile& file, uint32_t place)
{
    if (file.fd < 0) RuntimeError(103, place);
}

}  // namespace

int DosErrorFor(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    default: return errnoValue;
    }
}

void DosOpenRead(DosFile& file, const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) FailOpen(errno, name, kPlaceOpen);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        Fail(EISDIR, kPlaceOpen);
    }
    file.fd = fd;
    file.name = name;
}

void DosCreate(DosFile& file, const std::string& name)
{
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) FailOpen(errno, name, kPlaceCreate);
    file.fd = fd;
    file.name = name;
}

void DosCreateTemp(DosFile& file, const std::string& prefix)
{
    StagedFile staged;
    if (const int e = StageFile(staged, prefix)) FailOpen(e, prefix, kPlaceCreate);
    file.fd = staged.fd;
    file.name = staged.tempName;
}

int64_t DosFileSize(DosFile& file)
{
    RequireOpen(file, kPlaceSize);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) Fail(errno, kPlaceSize);
    return st.st_size;
}

void DosSeek(DosFile& file, int64_t position)
{
    RequireOpen(file, kPlaceSeek);
    // DOS lets a seek land anywhere; the read that follows finds no data.
    // A negative position lands before the start: the same stop as reading
    // past the end, since nothing can be read there.
    if (position < 0) RuntimeError(100, kPlaceSeek);
    if (::lseek(file.fd, position, SEEK_SET) < 0) Fail(errno, kPlaceSeek);
}

uint8_t DosReadByte(DosFile& file)
{
    uint8_t value = 0;
    DosRead(file, &value, 1);
    return value;
}

void DosRead(DosFile& file, uint8_t* out, int64_t count)
{
    RequireOpen(file, kPlaceRead);
    while (count > 0) {
        const ssize_t got = ::read(file.fd, out, static_cast<size_t>(count));
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(errno, kPlaceRead);
        }
        if (got == 0) RuntimeError(100, kPlaceRead);
        out += got;
        count -= got;
    }
}

void DosWriteByte(DosFile& file, uint8_t value)
{
    RequireOpen(file, kPlaceWrite);
    for (;;) {
        const ssize_t put = ::write(file.fd, &value, 1);
        if (put == 1) return;
        if (put < 0 && errno == EINTR) continue;
        // A write that stores fewer bytes than asked is DOS's "disk full".
        RuntimeError(put == 0 ? 101 : DosErrorFor(errno) == 5 ? 5 : 101, kPlaceWrite);
    }
}

bool DosEof(DosFile& file)
{
    RequireOpen(file, kPlaceEof);
    const off_t here = ::lseek(file.fd, 0, SEEK_CUR);
    if (here < 0) Fail(errno, kPlaceEof);
    return here >= DosFileSize(file);
}

void DosCommit(DosFile& file)
{
    RequireOpen(file, kPlaceCommit);
    if (::fsync(file.fd) != 0 && errno != EINVAL) {
        RuntimeError(errno == ENOSPC || errno == EDQUOT ? 101 : DosErrorFor(errno), kPlaceCommit);
    }
}

void DosClose(DosFile& file)
{
    RequireOpen(file, kPlaceClose);
    const int fd = file.fd;
    file.fd = -1;
    // close() reports a delayed write failure (a full disk on some file
    // systems): that is the incomplete write of DOS.
    if (::close(fd) != 0 && errno != EINTR) RuntimeError(errno == ENOSPC || errno == EDQUOT ? 101 : DosErrorFor(errno), kPlaceClose);
}

void DosRename(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0) Fail(errno, kPlaceRename);
}

void DosPlace(DosFile& file, const std::string& to)
{
    RequireOpen(file, kPlaceRename);
    StagedFile staged{file.fd, file.name, false};
    const int e = PlaceStagedFile(staged, to);
    if (e == 0) return;
    // An unnamed file may have got a temporary name on the way.
    if (file.name.empty() && !staged.tempName.empty()) ::unlink(staged.tempName.c_str());
    Fail(e, kPlaceRename);
}

void DosEraseQuietly(const std::string& name) { ::unlink(name.c_str()); }

void DosCloseQuietly(DosFile& file)
{
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
}
