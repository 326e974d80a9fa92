// dosfile.cpp - byte-record file access with DOS's failure numbers.
#include "platform/dosfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/staged_file.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/trace.h"

namespace {

constexpr size_t kBufferBytes = 4096;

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

// The stop for DOS error `code` after the system's errno `e`. Access denied
// and an incomplete write also say on standard error what the system said,
// as a bad picture does: the line on standard output alone leaves the
// reader guessing at a full disk.
[[noreturn]] void Stop(int code, uint32_t place, int e)
{
    if (code == 5) RuntimeErrorWithReason(code, place, std::string("access to a file was denied: ") + std::strerror(e) + ".");
    if (code == 101)
        RuntimeErrorWithReason(code, place, std::string("a file could not be written in full: ") + std::strerror(e) + ".");
    RuntimeError(code, place);
}

[[noreturn]] void Fail(int errnoValue, uint32_t place) { Stop(DosErrorFor(errnoValue), place, errnoValue); }

// Linux answers ENOENT both for a missing file and for a missing folder on
// its path; DOS tells the two apart (2 file not found, 3 path not found).
[[noreturn]] void FailOpen(int errnoValue, const std::string& name, uint32_t place)
{
    if (errnoValue == ENOENT) {
        const size_t slash = name.find_last_of('/');
        struct stat st { };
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

// A write that stores fewer bytes than asked is DOS's "disk full"; a file
// the system refuses to write is access denied.
[[noreturn]] void FailWrite(int errnoValue, uint32_t place) { Stop(DosErrorFor(errnoValue) == 5 ? 5 : 101, place, errnoValue); }

// Hands the bytes waiting in a written file's buffer to the system.
void Flush(DosFile& file, uint32_t place)
{
    if (const int e = WriteFully(file.fd, file.buffer.data(), file.buffer.size())) FailWrite(e, place);
    file.buffer.clear();
}

void Opened(DosFile& file, int fd, std::string name, bool writing)
{
    file.fd = fd;
    file.name = std::move(name);
    file.writing = writing;
    file.position = 0;
    file.size = writing ? 0 : -1;
    file.buffer.clear();
    file.bufferAt = 0;
}

}   // namespace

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
    DosOpenDescriptor(file, ::open(name.c_str(), O_RDONLY | O_CLOEXEC), name);
}

void DosOpenDescriptor(DosFile& file, int fd, const std::string& name)
{
    if (fd < 0) FailOpen(errno, name, kPlaceOpen);
    struct stat st { };
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        Fail(EISDIR, kPlaceOpen);
    }
    Opened(file, fd, name, false);
}

void DosCreate(DosFile& file, const std::string& name)
{
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) FailOpen(errno, name, kPlaceCreate);
    Opened(file, fd, name, true);
}

void DosCreateTemp(DosFile& file, const std::string& prefix)
{
    StagedFile staged;
    if (const int e = StageFile(staged, prefix)) FailOpen(e, prefix, kPlaceCreate);
    Opened(file, staged.fd, staged.tempName, true);
}

int64_t DosFileSize(DosFile& file)
{
    RequireOpen(file, kPlaceSize);
    if (file.writing) return std::max<int64_t>(file.size, file.position);
    if (file.size < 0) {
        struct stat st { };
        if (::fstat(file.fd, &st) != 0) Fail(errno, kPlaceSize);
        file.size = st.st_size;
    }
    return file.size;
}

void DosSeek(DosFile& file, int64_t position)
{
    RequireOpen(file, kPlaceSeek);
    // DOS lets a seek land anywhere; the read that follows finds no data.
    // A negative position lands before the start: the same stop as reading
    // past the end, since nothing can be read there.
    if (position < 0) RuntimeError(100, kPlaceSeek);
    if (file.writing) {
        Flush(file, kPlaceSeek);
        file.size = std::max(file.size, file.position);
    }
    if (::lseek(file.fd, position, SEEK_SET) < 0) Fail(errno, kPlaceSeek);
    file.position = position;
    file.buffer.clear();
    file.bufferAt = 0;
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
    if (file.writing) Fail(EBADF, kPlaceRead);   // a file opened for writing only
    while (count > 0) {
        if (file.bufferAt == file.buffer.size()) {
            // Large reads go straight into place; small ones fill the buffer.
            const bool direct = static_cast<size_t>(count) >= kBufferBytes;
            uint8_t* into = out;
            size_t want = static_cast<size_t>(count);
            if (!direct) {
                file.buffer.resize(kBufferBytes);
                into = file.buffer.data();
                want = kBufferBytes;
            }
            const ssize_t got = ::read(file.fd, into, want);
            if (got < 0) {
                file.buffer.clear();
                file.bufferAt = 0;
                if (errno == EINTR) continue;
                Fail(errno, kPlaceRead);
            }
            if (!direct) {
                file.buffer.resize(static_cast<size_t>(got));
                file.bufferAt = 0;
            }
            if (got == 0) RuntimeError(100, kPlaceRead);
            if (direct) {
                out += got;
                count -= got;
                file.position += got;
                continue;
            }
        }
        const size_t n = std::min(static_cast<size_t>(count), file.buffer.size() - file.bufferAt);
        std::copy_n(file.buffer.data() + file.bufferAt, n, out);
        file.bufferAt += n;
        file.position += static_cast<int64_t>(n);
        out += n;
        count -= static_cast<int64_t>(n);
    }
}

void DosWriteByte(DosFile& file, uint8_t value)
{
    RequireOpen(file, kPlaceWrite);
    if (!file.writing) FailWrite(EBADF, kPlaceWrite);   // a file opened for reading only
    if (file.buffer.capacity() < kBufferBytes) file.buffer.reserve(kBufferBytes);
    file.buffer.push_back(value);
    ++file.position;
    if (file.buffer.size() == kBufferBytes) Flush(file, kPlaceWrite);
}

bool DosEof(DosFile& file)
{
    RequireOpen(file, kPlaceEof);
    return file.position >= DosFileSize(file);
}

void DosCommit(DosFile& file)
{
    RequireOpen(file, kPlaceCommit);
    if (file.writing) Flush(file, kPlaceCommit);
    if (::fsync(file.fd) != 0 && errno != EINVAL) {
        Stop(errno == ENOSPC || errno == EDQUOT ? 101 : DosErrorFor(errno), kPlaceCommit, errno);
    }
}

void DosClose(DosFile& file)
{
    RequireOpen(file, kPlaceClose);
    if (file.writing) Flush(file, kPlaceClose);
    const int fd = file.fd;
    file.fd = -1;
    // close() reports a delayed write failure (a full disk on some file
    // systems): that is the incomplete write of DOS.
    if (::close(fd) != 0 && errno != EINTR)
        Stop(errno == ENOSPC || errno == EDQUOT ? 101 : DosErrorFor(errno), kPlaceClose, errno);
}

void DosPlace(DosFile& file, const std::string& to)
{
    RequireOpen(file, kPlaceRename);
    if (file.writing) Flush(file, kPlaceRename);
    StagedFile staged{file.fd, file.name, false};
    const int e = PlaceStagedFile(staged, to);
    file.fd = staged.fd;   // a copy's, where the nameless file could not be linked
    if (e == 0) {
        if (Tracing()) TraceEvent("file " + to);
        CurrentHost().FilePlaced(to);
        return;
    }
    // An unnamed file may have got a temporary name on the way.
    if (file.name.empty() && !staged.tempName.empty()) ::unlink(staged.tempName.c_str());
    ForgetStagedTemporary(staged.tempName);
    Fail(e, kPlaceRename);
}

void DosEraseQuietly(const std::string& name)
{
    ::unlink(name.c_str());
    ForgetStagedTemporary(name);
}

void DosCloseQuietly(DosFile& file)
{
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
    file.buffer.clear();
}
