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

// Makes `folder` and reserves a free name in it; the open file's name, or
// empty with the system's reason.
std::string Reserve(const std::string& folder, std::time_t when, std::string& reason)
{
    std::error_code made;
    // The error_code form reports failure without throwing, and a folder that already exists is no
    // error.
    fs::create_directories(folder, made);
    if (made) {
        reason = made.message();
        return {};
    }
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    for (int n = 1; n <= 999; ++n) {
        std::string path = folder + "/vox1-" + stamp;
        if (n > 1) {
            path += '-';
            path += std::to_string(n);
        }
        path += ".png";
        // O_EXCL makes the test for a free name and its creation one step, so two programs saving
        // in the same second cannot get the same name. The empty file left behind holds the name
        // until WritePng fills it.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another number; a failure such as a missing permission ends
        // the search with its reason.
        if (errno != EEXIST) {
            reason = std::strerror(errno);
            return {};
        }
    }
    reason = "every name for this second is taken";
    return {};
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
    const std::string pictures = PicturesFolder();
    // Stands only when there is no pictures folder to try; a failing Reserve replaces it.
    std::string reason = "no home folder is known";
    std::string path;
    if (!pictures.empty()) path = Reserve(pictures + "/vox1", when, reason);
    if (path.empty()) {
        // Set before the fallback is tried and kept when that succeeds, so a saved picture can
        // carry a note too.
        result.note
            = "cannot write into " + (pictures.empty() ? std::string("a pictures folder") : pictures + "/vox1") + ": " + reason;
        std::string here;
        path = Reserve(".", when, here);
        if (path.empty()) {
            result.note += "; nor into the current folder: " + here;
            return result;
        }
        path = path.substr(2);   // "./vox1-..." as "vox1-..."
    }
    std::string error;
    if (!WritePng(path, picture, error)) {
        // Gives up the name Reserve took, so no empty or partial picture stays behind.
        std::remove(path.c_str());
        result.note = error;
        return result;
    }
    result.saved = true;
    result.path = path;
    return result;
}
