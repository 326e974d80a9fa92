// window_config_fuzz.cpp - the window's settings reader (vox1.conf) on any
// bytes: it either gives settings within their bounds, which written out
// and read again are the same, or one short line free of control bytes;
// it never crashes. Read from a file too, as the window reads it.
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
    // The file reader: what it says goes to standard error, which the
    // fuzzer does not need to see.
    static const std::string path = [] {
        char name[] = "/tmp/vox1-config-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        std::freopen("/dev/null", "w", stderr);
        return std::string(name);
    }();
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
        const WindowConfig read = ReadWindowConfig(path);
        if (config && size <= 64 * 1024) Check(Same(read, *config));
    }
    return 0;
}
