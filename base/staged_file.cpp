// staged_file.cpp - O_TMPFILE with linkat, or a named temporary and rename.
#include "base/staged_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The named temporaries that exist now, for RemoveStagedTemporaries, which
// may run in a signal handler (on any thread): fixed buffers, a slot in use
// while its flag is set. PATH_MAX bytes hold any name open() takes; the
// export stages a score of files at once.
constexpr size_t kTempSlots = 64;
constexpr size_t kTempNameBytes = 4096;
char tempSlots[kTempSlots][kTempNameBytes];
volatile sig_atomic_t tempSlotUsed[kTempSlots];

bool Remember(const std::string& name)
{
    if (name.size() >= kTempNameBytes) return false;
    for (size_t i = 0; i < kTempSlots; ++i) {
        if (tempSlotUsed[i]) continue;
        std::memcpy(tempSlots[i], name.c_str(), name.size() + 1);
        tempSlotUsed[i] = 1;
        return true;
    }
    return false;
}

void Forget(const std::string& name)
{
    for (size_t i = 0; i < kTempSlots; ++i) {
        if (tempSlotUsed[i] && name == tempSlots[i]) tempSlotUsed[i] = 0;
    }
}

// Set once linking a nameless file has failed for want of a way to name it
// (no /proc, and no privilege for AT_EMPTY_PATH): every later file is
// staged under a name from the start, instead of being copied at the end.
bool namelessCannotBeLinked = false;

// Twelve letters and digits nobody can guess, from the kernel's generator.
std::string RandomLetters()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[12] = {};
    (void)::getentropy(bytes, sizeof bytes);
    std::string out;
    // Where the generator gives nothing the name is still new: O_EXCL makes
    // sure of that, and another try takes another name.
    static unsigned counter = 0;
    ++counter;
    for (size_t i = 0; i < sizeof bytes; ++i) {
        const unsigned value = bytes[i] + (i == 0 ? counter + static_cast<unsigned>(::getpid()) : 0);
        out += kLetters[value % (sizeof kLetters - 1)];
    }
    return out;
}

// Blocks every signal for as long as it lives, so a file made and its
// name noted for the last resort happen as one step: an end signal never
// finds a temporary it cannot know of.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &saved_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_{};
};

// A new file "<prefix><random letters>", made with O_EXCL and O_NOFOLLOW
// (nothing there is opened, not even through a link planted in its way)
// and noted for the last resort. Returns 0 or the errno of the failure.
int NamedTemp(const std::string& prefix, mode_t mode, std::string& name, int& fd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = prefix + RandomLetters();
        const SignalsHeld held;
        fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return errno;
        if (!Remember(candidate)) {
            ::close(fd);
            ::unlink(candidate.c_str());
            fd = -1;
            return candidate.size() >= kTempNameBytes ? ENAMETOOLONG : EMFILE;
        }
        name = candidate;
        return 0;
    }
    return EEXIST;
}

// What LinkNameless answers where a nameless file has no way to a name:
// no /proc, and no privilege for AT_EMPTY_PATH.
constexpr int kNoWayToName = -1;

// Links the nameless file `fd` as `name`, which must not exist: through
// AT_EMPTY_PATH where the system allows it, else through /proc. Returns 0,
// kNoWayToName or the errno of the failure.
int LinkNameless(int fd, const std::string& name)
{
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    const std::string fdPath = "/proc/self/fd/" + std::to_string(fd);
    struct stat st { };
    if (::stat(fdPath.c_str(), &st) != 0) return kNoWayToName;
    if (::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    return errno;
}

// The nameless file's bytes, copied into a new named temporary beside
// `target`, which takes the place of the nameless one in `file`.
int CopyIntoNamedTemp(StagedFile& file, const std::string& target)
{
    struct stat st { };
    if (::fstat(file.fd, &st) != 0) return errno;
    std::string name;
    int copy = -1;
    if (const int e = NamedTemp(target + ".", st.st_mode & 07777, name, copy)) return e;
    const auto fail = [&](int e) {
        ::close(copy);
        ::unlink(name.c_str());
        Forget(name);
        return e;
    };
    // The mode the caller gave the file, whatever the umask made of it.
    if (::fchmod(copy, st.st_mode & 07777) != 0) return fail(errno);
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(file.fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        if (n == 0) break;
        if (const int e = WriteFully(copy, buffer, static_cast<size_t>(n))) return fail(e);
        at += n;
    }
    if (::fsync(copy) != 0 && errno != EINVAL) return fail(errno);
    ::close(file.fd);
    file.fd = copy;
    file.tempName = name;
    return 0;
}

// Gives a nameless file a temporary name beside `target`, by a link where
// the system can make one and by a copy where it cannot.
int NameTheNameless(StagedFile& file, const std::string& target)
{
    for (int attempt = 0; attempt < 100 && !namelessCannotBeLinked; ++attempt) {
        const std::string name = target + "." + RandomLetters();
        const SignalsHeld held;
        const int e = LinkNameless(file.fd, name);
        if (e == EEXIST) continue;
        if (e == kNoWayToName) {
            namelessCannotBeLinked = true;
            break;
        }
        if (e != 0) return e;
        if (!Remember(name)) {
            ::unlink(name.c_str());
            return name.size() >= kTempNameBytes ? ENAMETOOLONG : EMFILE;
        }
        file.tempName = name;
        return 0;
    }
    return namelessCannotBeLinked ? CopyIntoNamedTemp(file, target) : EEXIST;
}

}   // namespace

int StageFile(StagedFile& file, const std::string& prefix)
{
    file = StagedFile{};
    // Read and write: where it cannot be linked at the end, its bytes are
    // read back into a named file.
    if (!namelessCannotBeLinked) {
        const int fd = ::open(FolderOf(prefix).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file.fd = fd;
            return 0;
        }
        // Only a file system without O_TMPFILE falls back to a named file; any
        // other failure (no such folder, no permission) is the answer.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    }
    // The mode an ordinary create would give: open() applies the umask.
    return NamedTemp(prefix, 0666, file.tempName, file.fd);
}

int PlaceStagedFile(StagedFile& file, const std::string& target)
{
    if (file.tempName.empty()) {
        // linkat cannot replace a name: name it beside the target first,
        // then rename that over it.
        if (const int e = NameTheNameless(file, target)) return e;
    }
    if (::rename(file.tempName.c_str(), target.c_str()) != 0) return errno;
    Forget(file.tempName);
    file.placed = true;
    return 0;
}

int LinkStagedFile(StagedFile& file, const std::string& target)
{
    if (file.tempName.empty() && !namelessCannotBeLinked) {
        const int e = LinkNameless(file.fd, target);
        if (e == 0) {
            file.placed = true;
            return 0;
        }
        if (e != kNoWayToName) return e;
        namelessCannotBeLinked = true;
    }
    if (file.tempName.empty()) {
        if (const int e = CopyIntoNamedTemp(file, target)) return e;
    }
    // A second name for the temporary, which fails on a taken name; where
    // the file system has no links, a rename that will not replace.
    if (::link(file.tempName.c_str(), target.c_str()) != 0) {
        if (errno == EEXIST || (errno != EPERM && errno != EOPNOTSUPP)) return errno;
#if defined(RENAME_NOREPLACE)
        if (::renameat2(AT_FDCWD, file.tempName.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) return errno;
#else
        return errno;
#endif
    } else {
        ::unlink(file.tempName.c_str());
    }
    Forget(file.tempName);
    file.tempName.clear();
    file.placed = true;
    return 0;
}

int FinishStagedFile(StagedFile& file, const std::string& target, int failure)
{
    if (failure == 0 && ::fsync(file.fd) != 0 && errno != EINVAL) failure = errno;
    if (failure == 0) failure = PlaceStagedFile(file, target);
    if (failure == 0) {
        const int fd = file.fd;
        file.fd = -1;
        if (::close(fd) != 0 && errno != EINTR) failure = errno;
    }
    DiscardStagedFile(file);
    return failure;
}

void DiscardStagedFile(StagedFile& file)
{
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
    if (!file.placed && !file.tempName.empty()) ::unlink(file.tempName.c_str());
    Forget(file.tempName);
    file.tempName.clear();
}

void ForgetStagedTemporary(const std::string& name) { Forget(name); }

void RemoveStagedTemporaries()
{
    for (size_t i = 0; i < kTempSlots; ++i) {
        if (!tempSlotUsed[i]) continue;
        ::unlink(tempSlots[i]);
        tempSlotUsed[i] = 0;
    }
}

int WriteFully(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}
