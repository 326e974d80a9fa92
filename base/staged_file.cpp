// staged_file.cpp - O_TMPFILE with linkat, or a named temporary and rename.
#include "base/staged_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

mode_t CreateMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The named temporaries that exist now, for RemoveStagedTemporaries, which
// may run in a signal handler: fixed buffers, a slot in use while its first
// byte is not 0.
constexpr size_t kTempSlots = 8;
char tempSlots[kTempSlots][4096];
volatile sig_atomic_t tempSlotUsed[kTempSlots];

void Remember(const std::string& name)
{
    if (name.size() >= sizeof tempSlots[0]) return;
    for (size_t i = 0; i < kTempSlots; ++i) {
        if (tempSlotUsed[i]) continue;
        std::memcpy(tempSlots[i], name.c_str(), name.size() + 1);
        tempSlotUsed[i] = 1;
        return;
    }
}

void Forget(const std::string& name)
{
    for (size_t i = 0; i < kTempSlots; ++i) {
        if (tempSlotUsed[i] && name == tempSlots[i]) tempSlotUsed[i] = 0;
    }
}

// A new file with a unique name "<prefix>XXXXXX".
int NamedTemp(const std::string& prefix, std::string& name, int& fd)
{
    std::vector<char> pattern(prefix.begin(), prefix.end());
    for (char c : std::string("XXXXXX")) pattern.push_back(c);
    pattern.push_back('\0');
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    name = pattern.data();
    return 0;
}

}   // namespace

int StageFile(StagedFile& file, const std::string& prefix)
{
    file = StagedFile{};
    const int fd = ::open(FolderOf(prefix).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, CreateMode());
    if (fd >= 0) {
        file.fd = fd;
        return 0;
    }
    // Only a file system without O_TMPFILE falls back to a named file; any
    // other failure (no such folder, no permission) is the answer.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    if (const int e = NamedTemp(prefix, file.tempName, file.fd)) return e;
    Remember(file.tempName);
    // mkostemp makes the file 0600; give it the mode an ordinary create would.
    ::fchmod(file.fd, CreateMode());
    return 0;
}

int PlaceStagedFile(StagedFile& file, const std::string& target)
{
    if (file.tempName.empty()) {
        // linkat cannot replace a name: link under a fresh temporary name
        // next to the target, then rename that over it.
        const std::string fdPath = "/proc/self/fd/" + std::to_string(file.fd);
        for (int attempt = 0; attempt < 100 && file.tempName.empty(); ++attempt) {
            int probe = -1;
            std::string name;
            if (const int e = NamedTemp(target + ".", name, probe)) return e;
            ::close(probe);
            ::unlink(name.c_str());
            if (::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                file.tempName = name;
                Remember(name);
            } else if (errno != EEXIST) {
                return errno;
            }
        }
        if (file.tempName.empty()) return EEXIST;
    }
    if (::rename(file.tempName.c_str(), target.c_str()) != 0) return errno;
    Forget(file.tempName);
    file.placed = true;
    return 0;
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
