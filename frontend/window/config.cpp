// config.cpp - reading and writing vox1.conf, the window as it was left.
#include "frontend/window/config.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/shown.h"
#include "frontend/core/screenshot.h"
#include "frontend/window/window.h"

namespace {

namespace fs = std::filesystem;

// Far more than the file ever holds: anything larger is not ours.
constexpr size_t kMostBytes = 64 * 1024;
// Sizes and places beyond any display there is.
constexpr int kMostPixels = 1 << 16;

// Takes the whole value or nothing: from_chars skips no blanks and accepts no plus sign, an empty
// value or one too big for int comes back as an error, and `at != end` turns away trailing text.
// So "1440" gives 1440, while "1440px", " 1440" and "" give nullopt. Both bounds are included.
std::optional<int> Number(const std::string& value, int low, int high)
{
    int n = 0;
    const char* end = value.data() + value.size();
    const auto [at, error] = std::from_chars(value.data(), end, n);
    if (error != std::errc() || at != end || n < low || n > high) return std::nullopt;
    return n;
}

// Strictly "0" or "1": "true", "yes" or an empty value gives nullopt, which makes the parser
// refuse the whole file.
std::optional<bool> Flag(const std::string& value)
{
    if (value == "0") return false;
    if (value == "1") return true;
    return std::nullopt;
}

}   // namespace

std::string WindowConfigPath()
{
    const std::string folder = UserConfigFolder();
    // The empty path is passed on as it is; ReadWindowConfig and WriteWindowConfig both take it to
    // mean there is no file.
    return folder.empty() ? "" : folder + "/vox1/vox1.conf";
}

// All or nothing: the first line not understood drops the settings already read, so a caller never
// gets half a file. A key given twice keeps its last value, and a key left out stays unset, which
// ApplyWindowConfig tells apart from a 0.
std::optional<WindowConfig> ParseWindowConfig(const std::string& text, std::string& error)
{
    WindowConfig config;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // getline leaves the '\r' of a CRLF ending on the line; kept, it would make "mute=1\r"
        // fail in Flag.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Splits at the first '=', so "width=1=2" has the value "1=2", which Number refuses.
        // Blanks are not trimmed: "width =5" has the key "width ", which matches nothing.
        const size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        bool understood = false;
        if (equals == std::string::npos) {
            understood = false;
        } else if (key == "width") {
            // A size starts at 1, so "width=0" is refused and 65536 is the largest taken.
            understood = (config.width = Number(value, 1, kMostPixels)).has_value();
        } else if (key == "height") {
            understood = (config.height = Number(value, 1, kMostPixels)).has_value();
        } else if (key == "x") {
            // Places may be negative, as on a display left of or above the main one.
            understood = (config.x = Number(value, -kMostPixels, kMostPixels)).has_value();
        } else if (key == "y") {
            understood = (config.y = Number(value, -kMostPixels, kMostPixels)).has_value();
        } else if (key == "fullscreen") {
            understood = (config.fullscreen = Flag(value)).has_value();
        } else if (key == "maximised") {
            understood = (config.maximised = Flag(value)).has_value();
        } else if (key == "mute") {
            understood = (config.mute = Flag(value)).has_value();
        } else if (key == "pixels") {
            understood = value == "4:3" || value == "square";
            if (understood) config.aspect43 = value == "4:3";
        }
        if (!understood) {
            error = "line " + std::to_string(number) + " (" + ShownValue(line, 40) + ") is not a setting of vox1's";
            return std::nullopt;
        }
    }
    // Checked after the loop because the two lines may come in either order.
    if (config.width.has_value() != config.height.has_value()) {
        error = "it gives only one of width and height";
        return std::nullopt;
    }
    if (config.x.has_value() != config.y.has_value()) {
        error = "it gives only one of x and y";
        return std::nullopt;
    }
    return config;
}

// Writes what ParseWindowConfig reads back: the heading lines start with '#', pairs go out whole
// or not at all, and unset fields leave no line.
std::string FormatWindowConfig(const WindowConfig& config)
{
    std::string out = "# vox1's window as it was left, written when vox1 ends; options on the\n"
                      "# command line win over it. Delete the file to start afresh.\n";
    const auto line = [&out](const char* key, const std::string& value) { out += std::string(key) + "=" + value + "\n"; };
    if (config.width && config.height) {
        line("width", std::to_string(*config.width));
        line("height", std::to_string(*config.height));
    }
    if (config.x && config.y) {
        line("x", std::to_string(*config.x));
        line("y", std::to_string(*config.y));
    }
    if (config.fullscreen) line("fullscreen", *config.fullscreen ? "1" : "0");
    if (config.maximised) line("maximised", *config.maximised ? "1" : "0");
    if (config.aspect43) line("pixels", *config.aspect43 ? "4:3" : "square");
    if (config.mute) line("mute", *config.mute ? "1" : "0");
    return out;
}

WindowConfig ReadWindowConfig(const std::string& path)
{
    if (path.empty()) return {};
    const auto ignored = [&path](const std::string& why) {
        std::fprintf(stderr, "vox1: ignoring %s: %s; it is written anew at the end\n", ShownValue(path, 200).c_str(),
                     why.c_str());
        return WindowConfig{};
    };
    // O_NONBLOCK keeps the open from hanging where the path is a FIFO with no writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // No file yet, as on a first run, is no error and gets no message.
        if (errno == ENOENT) return {};
        return ignored(std::strerror(errno));
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, since close may change errno.
            const int e = errno;
            close(fd);
            return ignored(std::strerror(e));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // Checked after each block, so a huge or endless file stops the loop with at most 4096
        // bytes over the limit in memory. Exactly 65536 bytes still pass.
        if (text.size() > kMostBytes) {
            close(fd);
            return ignored("it is larger than a settings file can be");
        }
    }
    close(fd);
    std::string error;
    const std::optional<WindowConfig> config = ParseWindowConfig(text, error);
    if (!config) return ignored(error);
    return *config;
}

bool WriteWindowConfig(const std::string& path, const WindowConfig& config)
{
    // With no path there is nowhere to write: false, without a message.
    if (path.empty()) return false;
    const auto failed = [&path](const std::string& why) {
        std::fprintf(stderr, "vox1: cannot keep the window's settings in %s: %s\n", ShownValue(path, 200).c_str(), why.c_str());
        return false;
    };
    std::error_code made;
    // Folders that already exist are not an error here.
    fs::create_directories(fs::path(path).parent_path(), made);
    if (made) return failed(made.message());
    // In the same folder as the file, since rename cannot cross file systems; the process id keeps
    // two runs ending together out of each other's temporary.
    const std::string temporary = path + ".tmp-" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed(std::strerror(errno));
    const std::string text = FormatWindowConfig(config);
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so `done` advances by what went out and the loop
        // sends the rest.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno; it is reported as a full disk and ends the loop,
            // which could otherwise spin.
            const int e = n < 0 ? errno : ENOSPC;
            close(fd);
            unlink(temporary.c_str());
            return failed(std::strerror(e));
        }
        done += static_cast<size_t>(n);
    }
    // close can report a write error that came late, so it is checked before the rename; if it
    // fails, the rename is not tried and the old file stays.
    if (close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        const int e = errno;
        unlink(temporary.c_str());
        return failed(std::strerror(e));
    }
    return true;
}

void ApplyWindowConfig(const WindowConfig& config, WindowOptions& options)
{
    // Needs both: no such option on the command line, and a value in the file. Otherwise `options`
    // keeps what it holds.
    if (!options.given.aspect43 && config.aspect43) options.aspect43 = *config.aspect43;
    if (!options.given.fullscreen && config.fullscreen) options.fullscreen = *config.fullscreen;
    if (!options.given.mute && config.mute) options.mute = *config.mute;
    if (config.maximised) options.maximised = *config.maximised;
    if (config.width && config.height) {
        options.width = *config.width;
        options.height = *config.height;
    }
    if (config.x && config.y) {
        // `placed` says that x and y count, since 0,0 is a real place and cannot stand for "none".
        options.placed = true;
        options.x = *config.x;
        options.y = *config.y;
    }
}
