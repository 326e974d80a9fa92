// content_fuzz.cpp - the content compiler's reader, checker and emitter on a
// damaged issue: the issue's own sources, copied once into a scratch folder,
// with one file replaced by the input. The first byte chooses the file
// (0-14 the articles, 15 menu.txt, 16 intro.txt, 17 and 18 the fonts). The
// compiler either emits the issue or names one fault; nothing else.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/contentc/contentc.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path dir;
    std::vector<fs::path> files;   // relative to dir
    std::vector<std::string> originals;   // their contents
};

Scratch& TheScratch()
{
    static Scratch scratch = [] {
        Scratch s;
        s.dir = fs::temp_directory_path() / ("vox1-content-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(s.dir);
        fs::copy(VOX1_CONTENT_DIR, s.dir, fs::copy_options::recursive);
        // The files the compiler reads: the articles in menu order, then the rest.
        for (int k = 1; k <= 15; ++k)
            s.files.push_back(fs::path("articles") / ((k < 10 ? "0" : "") + std::to_string(k) + ".txt"));
        for (const char* name : {"menu.txt", "intro.txt", "fonts/screen.txt", "fonts/national.txt"}) s.files.push_back(name);
        for (const fs::path& f : s.files) {
            std::ifstream in(s.dir / f, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            s.originals.push_back(text.str());
        }
        std::atexit([] { fs::remove_all(TheScratch().dir); });
        return s;
    }();
    return scratch;
}

void Put(const fs::path& path, const char* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    Scratch& s = TheScratch();
    const size_t which = data[0] % s.files.size();
    const fs::path path = s.dir / s.files[which];
    Put(path, reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const contentc::IssueSource issue = contentc::ReadIssue(s.dir.string());
        contentc::CheckIssue(issue);
        if (contentc::EmitIssue(issue, "fuzz").empty()) std::abort();
    } catch (const contentc::ContentError& e) {
        if (std::string(e.what()).empty()) std::abort();
    }
    Put(path, s.originals[which].data(), s.originals[which].size());
    return 0;
}
