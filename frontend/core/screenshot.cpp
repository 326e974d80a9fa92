// screenshot.cpp - the pictures folder and a name nobody has taken.
#include "frontend/core/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "base/shown.h"
#include "base/staged_file.h"

namespace {

namespace fs = std::filesystem;

// An unset variable and an empty one both come back as "", so callers need only one test.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The XDG_PICTURES_DIR line of user-dirs.dirs: a quoted absolute path or
// one that starts with $HOME/, as xdg-user-dirs writes it.
std::string FromUserDirs(const std::string& home)
{
    const std::string config = UserConfigFolder();
    if (config.empty()) return {};
    std::ifstream in(config + "/user-dirs.dirs");
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // Matches only at the very start of the line, so a commented-out or indented entry is
        // passed over. The first line that matches decides the result, even when its value turns
        // out unusable.
        if (line.rfind(key, 0) != 0) continue;
        const size_t end = line.find('"', key.size());
        if (end == std::string::npos) return {};
        std::string value = line.substr(key.size(), end - key.size());
        // With home "/home/u", "$HOME/Pictures" becomes "/home/u/Pictures"; the 5 is the length of
        // "$HOME". A value that is still not absolute is given up as empty, and PicturesFolder
        // falls back to its default.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        return value.empty() || value[0] != '/' ? "" : value;
    }
    return {};
}

// Closes `file`, staged, once it is in place: false with the errno in `e`.
bool Closed(StagedFile& file, int& e)
{
    const bool closed = ::close(std::exchange(file.fd, -1)) == 0 || errno == EINTR;
    if (!closed) e = errno;
    return closed;
}

// Makes `folder` and writes `png` into it under a free name: staged
// (nameless, or a fresh name nobody can have planted a link at), on the
// disk, then linked to the first name for this second that nothing has, so
// no file is ever replaced or written through. The new file's name, or
// empty with the system's reason.
std::string SaveInto(const std::string& folder, const std::vector<uint8_t>& png, std::time_t when, std::string& reason)
{
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
        reason = made.message();
        return {};
    }
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    StagedFile file;
    int e = StageFile(file, folder + "/.vox1-screenshot.");
    if (e == 0) e = WriteFully(file.fd, png.data(), png.size());
    if (e == 0 && ::fsync(file.fd) != 0 && errno != EINVAL) e = errno;
    std::string placed;
    for (int n = 1; e == 0 && placed.empty() && n <= 999; ++n) {
        std::string path = folder + "/vox1-" + stamp;
        if (n > 1) {
            path += '-';
            path += std::to_string(n);
        }
        path += ".png";
        e = LinkStagedFile(file, path);
        if (e == EEXIST) {
            e = 0;
        } else if (e == 0) {
            placed = path;
        }
    }
    if (e == 0 && placed.empty()) {
        DiscardStagedFile(file);
        reason = "every name for this second is taken";
        return {};
    }
    // Whole on the disk already; a close that fails all the same says the
    // file cannot be trusted, and it goes again.
    if (e == 0 && !Closed(file, e)) ::unlink(placed.c_str());
    DiscardStagedFile(file);
    if (e != 0) {
        reason = std::strerror(e);
        return {};
    }
    return placed;
}

}   // namespace

std::string UserConfigFolder()
{
    const std::string folder = Environment("XDG_CONFIG_HOME");
    if (!folder.empty() && folder[0] == '/') return folder;
    const std::string home = Environment("HOME");
    return home.empty() ? "" : home + "/.config";
}

std::string PicturesFolder()
{
    const std::string fromEnvironment = Environment("XDG_PICTURES_DIR");
    if (!fromEnvironment.empty() && fromEnvironment[0] == '/') return fromEnvironment;
    const std::string home = Environment("HOME");
    if (std::string fromFile = FromUserDirs(home); !fromFile.empty()) return fromFile;
    return home.empty() ? "" : home + "/Pictures";
}

SavedScreenshot SaveScreenshot(const Image& picture, std::time_t when)
{
    SavedScreenshot result;
    if (picture.pixels.empty()) {
        result.note = "no screen to take a picture of yet";
        return result;
    }
    std::vector<uint8_t> png;
    std::string reason;
    if (!PngBytes(picture, png, reason)) {
        result.note = "cannot make the picture: " + reason;
        return result;
    }
    const std::string pictures = PicturesFolder();
    reason = "no home folder is known";
    std::string path;
    if (!pictures.empty()) path = SaveInto(pictures + "/vox1", png, when, reason);
    if (path.empty()) {
        // A pictures folder that is full, read-only or not a folder: the
        // current folder, and the note says why.
        result.note = "cannot write into " + (pictures.empty() ? std::string("a pictures folder") : Quoted(pictures + "/vox1"))
            + ": " + reason;
        std::string here;
        path = SaveInto(".", png, when, here);
        if (path.empty()) {
            result.note += "; nor into the current folder: " + here;
            return result;
        }
        path = path.substr(2);   // "./vox1-..." as "vox1-..."
    }
    result.saved = true;
    result.path = path;
    return result;
}
