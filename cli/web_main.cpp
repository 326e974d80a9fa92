// web_main.cpp - the vox1 program as the browser page starts it: the
// magazine on the page's canvas. The page's arguments are the edition it
// was opened in, "--lang en" (frontend/web/edition.js), and, on a page that
// carries an issue of its own (vox1 --issue DIR --web OUT), "--issue DIR"
// for the folder the page wrote that issue's files into before the start
// (page.js): that one is built as a module of its own, with the format's
// reader (VOX1_OWN_ISSUE), so the plain edition stays small. Anything else
// reads the compiled issue in Polish.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/program.h"
#include "base/exit_status.h"
#include "content/format/format.h"
#include "content/issue.h"
#include "content/loaded_issue.h"
#include "content/picture_block.h"
#include "frontend/web/web.h"

#ifdef VOX1_OWN_ISSUE
namespace {

// A whole file of the page's file system, at most the format's cap.
bool ReadWhole(const std::string& path, std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= issue_format::kMostFileBytes)
        bytes.append(chunk, got);
    std::fclose(file);
    return bytes.size() <= issue_format::kMostFileBytes;
}

// The issue the page wrote into `dir`: its files, and dir/files.txt naming
// them one a line (page.js), read into memory for the format's reader.
bool ReadIssue(const std::string& dir, issue_format::MemoryFiles& files)
{
    std::string list;
    if (!ReadWhole(dir + "/files.txt", list)) return false;
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find('\n', at), list.size());
        const std::string path = list.substr(at, end - at);
        at = end + 1;
        std::string bytes;
        if (path.empty() || !ReadWhole(dir + "/" + path, bytes)) return false;
        files.Put(path, std::move(bytes));
    }
    return true;
}

}   // namespace
#endif

int main(int argc, char** argv)
{
    std::string lang;
    std::string issueDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--lang") lang = argv[i + 1];
        if (name == "--issue") issueDir = argv[i + 1];
    }
    bool ownPicture = false;
#ifdef VOX1_OWN_ISSUE
    if (!issueDir.empty()) {
        // The issue was checked when the folder was written; read here with
        // the same reader, its faults (a folder edited since) go to the
        // console and the page shows the end.
        issue_format::MemoryFiles files("issue.js");
        issue_format::Problems problems;
        IssueSummary summary;
        if (!ReadIssue(issueDir, files)) {
            std::fputs("vox1: the issue the page carries could not be read\n", stderr);
            return kExitBadContent;
        }
        if (!UseIssueFrom(files, problems, &summary)) {
            for (size_t i = 0; i < problems.size() && i < issue_format::kProblemsListed; ++i)
                std::fprintf(stderr, "%s\n", issue_format::ProblemLine(problems[i]).c_str());
            return kExitBadContent;
        }
        if (summary.ownPicture) UseIssuePicture(issueDir + "/picture.bmp");
        ownPicture = summary.ownPicture;
    }
#endif
    // A code the issue has no edition for reads its first.
    if (!lang.empty()) ChooseEdition(lang);
    return RunInBrowser(RunMagazine, ownPicture);
}
