// content_fuzz.cpp - the format's reader and checker, and the compiler's
// emitter, on a damaged issue held in memory: the small test fixture issue's files,
// read once, with the input laid over them. The input is a little archive:
// records split by NUL bytes, each "path\n" and the file's new bytes, so one
// input may replace several files, add a translation folder or a stray
// article, or put a file where a folder should be. The reader either gives
// an issue that emits or names its faults; nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/format/format.h"
#include "tools/contentc/emit.h"

namespace {

using namespace issue_format;

const MemoryFiles& TheIssue()
{
    static const MemoryFiles issue = [] {
        MemoryFiles files("content");
        const DiskFiles disk(VOX1_CONTENT_DIR);
        // The files the format names, in both editions.
        std::vector<std::string> paths = {"fonts/screen.txt", "fonts/national.txt"};
        for (const std::string edition : {"", "en/"}) {
            for (const char* name : {"menu.txt", "intro.txt", "labels.txt"}) paths.push_back(edition + name);
            for (int k = 1; k <= 15; ++k)
                paths.push_back(edition + "articles/" + (k < 10 ? "0" : "") + std::to_string(k) + ".txt");
        }
        for (const std::string& path : paths) files.Put(path, disk.Read(path).bytes);
        return files;
    }();
    return issue;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFiles files = TheIssue();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const size_t end = input.find('\0');
        const std::string_view record = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        const size_t newline = record.find('\n');
        if (newline == std::string_view::npos || newline > 64) continue;
        files.Put(std::string(record.substr(0, newline)), std::string(record.substr(newline + 1)));
    }
    Problems problems;
    const IssueSource issue = LoadIssue(files, problems);
    if (problems.empty()) {
        if (EmitIssue(issue, "fuzz").empty()) std::abort();
    } else {
        for (const Problem& p : problems)
            if (p.message.empty() || ProblemLine(p).find('\n') != std::string::npos) std::abort();
    }
    return 0;
}
