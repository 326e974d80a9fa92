// files.cpp - an issue's folder on disk, read through IssueFiles.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "content/format/format.h"
#include "base/shown.h"

namespace issue_format {

// Answers requests for an issue's files by relative path, either from a folder on disk or from a
// map in memory, with the same result kinds and size limit for both. An empty path means the
// issue's folder itself. On disk, one helper builds the path that is opened and another the path
// that messages print. In memory no folder is stored: listing infers folders from the keys'
// prefixes, and reading falls back on listing to tell a folder from a missing path.
std::string DiskFiles::Full(const std::string& path) const { return path.empty() ? root_ : root_ + "/" + path; }

std::string DiskFiles::Shown(const std::string& path) const
{
    // The folder as the user gave it, without a doubled slash.
    std::string root = root_;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return ShownValue(path.empty() ? root : root + "/" + path, kShownPathBytes);
}

FileRead DiskFiles::Read(const std::string& path) const
{
    FileRead read;
    // Not blocking on a FIFO or a device: only a regular file is read.
    const int fd = ::open(Full(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means a parent in the path is a plain file, so the path asked for does not exist
        // either.
        read.kind = errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Unreadable;
        if (errno == EISDIR) read.kind = FileRead::Folder;
        read.why = std::strerror(errno);
        return read;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the one read even if
    // the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        read.kind = FileRead::Unreadable;
        read.why = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        read.kind = FileRead::Folder;
    } else if (!S_ISREG(st.st_mode)) {
        read.kind = FileRead::Unreadable;
        read.why = "not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > kMostFileBytes) {
        read.kind = FileRead::TooBig;
    } else {
        // Provisional: a failure in the loop below overrules it and drops the bytes read so far,
        // so a partial file never passes as whole.
        read.kind = FileRead::Ok;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                read.kind = FileRead::Unreadable;
                read.why = std::strerror(errno);
                read.bytes.clear();
                break;
            }
            if (n == 0) break;
            read.bytes.append(buffer, static_cast<size_t>(n));
            if (read.bytes.size() > kMostFileBytes) {   // it grew while read
                read.kind = FileRead::TooBig;
                read.bytes.clear();
                break;
            }
        }
    }
    ::close(fd);
    return read;
}

std::optional<std::vector<IssueFiles::Entry>> DiskFiles::List(const std::string& path) const
{
    std::error_code ec;
    std::filesystem::directory_iterator it(Full(path), ec);
    if (ec) return std::nullopt;
    std::vector<Entry> entries;
    for (const std::filesystem::directory_entry& e : it) {
        std::error_code kind;
        // If the type can't be determined, the call gives false and the name is listed as a file.
        entries.push_back({e.path().filename().string(), e.is_directory(kind)});
        if (entries.size() > 1000) break;   // a folder of the format holds a few dozen names
    }
    return entries;
}

FileRead MemoryFiles::Read(const std::string& path) const
{
    FileRead read;
    if (const auto it = files_.find(path); it != files_.end()) {
        read.kind = it->second.size() > kMostFileBytes ? FileRead::TooBig : FileRead::Ok;
        if (read.kind == FileRead::Ok) read.bytes = it->second;
        return read;
    }
    // Only files have keys, so "en" is found here through a key such as "en/menu.txt".
    read.kind = List(path) ? FileRead::Folder : FileRead::Missing;
    return read;
}

std::optional<std::vector<IssueFiles::Entry>> MemoryFiles::List(const std::string& path) const
{
    // The slash keeps "en" from also matching "english.txt".
    const std::string prefix = path.empty() ? std::string() : path + "/";
    std::vector<Entry> entries;
    bool any = path.empty();
    // The map is sorted, so the keys sharing a prefix stand together and the walk can stop at the
    // first other one.
    for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.starts_with(prefix); ++it) {
        any = true;
        const std::string rest = it->first.substr(prefix.size());
        const size_t slash = rest.find('/');
        const std::string name = rest.substr(0, slash);
        if (name.empty()) continue;
        // Keys under one subfolder are neighbours, so comparing with the last entry is enough:
        // "en/intro.txt" and "en/menu.txt" give one folder "en".
        if (entries.empty() || entries.back().name != name) entries.push_back({name, slash != std::string::npos});
    }
    if (!any) return std::nullopt;
    return entries;
}

std::string MemoryFiles::Shown(const std::string& path) const
{
    return ShownValue(path.empty() ? name_ : name_ + "/" + path, kShownPathBytes);
}

}   // namespace issue_format
