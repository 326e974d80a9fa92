// tmpfs.h - a tmpfs mounted over a folder for one test, read-only or of a
// given size, to fill up; unmounted at the end. Needs root (CAP_SYS_ADMIN);
// `mounted` says whether it worked.
#pragma once

#include <sys/mount.h>

#include <string>

struct ScopedTmpfs {
    ScopedTmpfs(const std::string& dir, const std::string& options) : path(dir)
    {
        mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    bool RemountReadOnly() { return ::mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
    ~ScopedTmpfs()
    {
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
    std::string path;
    bool mounted = false;
};
