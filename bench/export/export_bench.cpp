// The export's parts, in process: drawing and reading back every page,
// building the text and the web pages, encoding the PNG, writing the files
// into a folder, and the whole export. Each is run RUNS times; the median
// and the fastest wall time, and the median CPU time, are printed.
//
//   export_bench PATH/TO/vox1 [RUNS]
//
// The picture comes from the vox1 executable given. The folder is made with
// mkdtemp under $TMPDIR (or /tmp) and removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export/export.h"
#include "export/issue_files.h"
#include "export/picture_png.h"
#include "picture/source.h"
#include "platform/machine.h"

namespace {

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void Measure(const char* what, int runs, const std::function<void()>& body)
{
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuMs();
        body();
        cpu.push_back(CpuMs() - cpuStart);
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-44s wall median %6.2f ms, fastest %6.2f ms; CPU median %6.2f ms\n", what, wall[wall.size() / 2], wall[0],
                cpu[cpu.size() / 2]);
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: export_bench PATH/TO/vox1 [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    OverridePictureSource(argv[1]);
    std::string folder = (std::filesystem::temp_directory_path() / "vox1-export-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return 1;

    std::vector<uint8_t> block;
    std::string png, error;
    if (ReadPictureBlock(PictureSourcePath(), PictureSourceName(), block, error) != PictureState::Intact
        || !PicturePng(block, png, error)) {
        std::fprintf(stderr, "export_bench: %s\n", error.c_str());
        return 1;
    }
    PowerOn();
    IssueText issue;
    std::vector<OutputFile> files;

    Measure("all 41 pages drawn and read back", runs, [&] { issue = ReadIssue(); });
    Measure("issue.txt, the web pages and the stylesheet", runs, [&] {
        files = {{kIssueTextName, IssueTextFile(issue)}, {kStyleSheetName, StyleSheet(issue)}, {kIndexName, IndexHtml(issue)}};
        for (int k = 1; k <= static_cast<int>(issue.articles.size()); ++k)
            files.push_back({ArticleFileName(k), ArticleHtml(issue, k)});
    });
    Measure("picture.png encoded", runs, [&] { PicturePng(block, png, error); });
    files.push_back({kPictureName, png});
    files.push_back({kFaviconName, Favicon()});
    Measure("the 20 files written over the last ones", runs, [&] {
        if (!WriteFilesInto(folder, files, error)) std::fprintf(stderr, "export_bench: %s\n", error.c_str());
    });
    Measure("the whole export", runs, [&] {
        const ExportResult result = ExportIssue(folder);
        if (result.exitCode != 0) std::fprintf(stderr, "export_bench: %s\n", result.message.c_str());
    });
    std::filesystem::remove_all(folder);
    return 0;
}
