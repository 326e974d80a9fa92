// window_config_fuzz.cpp - the window's settings reader (vox1.conf) on any
// bytes: it either gives settings within their bounds, which written out
// and read again are the same, or one short line free of control bytes;
// it never crashes. Read from a file too, as the window reads it.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/window/config.h"

namespace {

void Check(bool holds)
{
    if (!holds) std::abort();
}

// The file the reader reads, removed when the fuzzer ends.
std::string configFile;

bool Same(const WindowConfig& a, const WindowConfig& b)
{
    return a.width == b.width && a.height == b.height && a.x == b.x && a.y == b.y && a.fullscreen == b.fullscreen
        && a.aspect43 == b.aspect43 && a.mute == b.mute;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<WindowConfig> config = ParseWindowConfig(text, error);
    if (config) {
        Check(config->width.has_value() == config->height.has_value());
        Check(config->x.has_value() == config->y.has_value());
        std::string again;
        const std::optional<WindowConfig> reread = ParseWindowConfig(FormatWindowConfig(*config), again);
        Check(reread.has_value() && Same(*config, *reread));
    } else {
        Check(!error.empty() && error.size() <= 200);
        for (char c : error) Check(static_cast<unsigned char>(c) >= 0x20);
    }
    // The file reader. Its line about a damaged file goes to /dev/null for
    // the call, so the fuzzer's own report stays readable.
    static const std::string& path = []() -> const std::string& {
        char name[] = "/tmp/vox1-config-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        configFile = name;
        std::atexit([] { unlink(configFile.c_str()); });
        return configFile;
    }();
    static const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
        std::fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        dup2(quiet, STDERR_FILENO);
        const WindowConfig read = ReadWindowConfig(path);
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        if (config && size <= 64 * 1024) Check(Same(read, *config));
    }
    return 0;
}
