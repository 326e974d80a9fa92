// own_issue.cpp - reading an issue's folder at start.
#include "cli/own_issue.h"

#include <unistd.h>

#include <iostream>
#include <ostream>
#include <sstream>

#include "base/exit_status.h"
#include "base/shown.h"
#include "content/issue.h"
#include "content/loaded_issue.h"
#include "content/picture_block.h"
#include "frontend/core/issue_watch.h"

namespace {

using namespace issue_format;

void ListProblems(const Problems& problems, std::ostream& err)
{
    for (size_t i = 0; i < problems.size() && i < kProblemsListed; ++i) err << ProblemLine(problems[i]) << '\n';
    if (problems.size() > kProblemsListed) err << "and " << problems.size() - kProblemsListed << " more\n";
}

std::optional<int> Load(const std::string& dir, std::ostream& err, IssueSummary& summary)
{
    Problems problems;
    if (UseIssueFrom(DiskFiles(dir), problems, &summary)) {
        if (!summary.ownPicture) return std::nullopt;
        if (summary.pictureBlock.empty()) {
            UseIssuePicture(dir + "/picture.bmp");
            return std::nullopt;
        }
        std::string why;
        if (UseIssuePictureBlock(summary.pictureBlock, dir + "/picture.png", why)) return std::nullopt;
        err << ShownValue(dir + "/picture.png") << ": cannot hold the picture made of it: " << why << '\n';
        return kExitBadContent;
    }
    ListProblems(problems, err);
    return kExitBadContent;
}

}   // namespace

std::optional<int> UseOwnIssue(const std::string& dir, const std::string& lang, std::ostream& err)
{
    IssueSummary summary;
    if (const std::optional<int> status = Load(dir, err, summary)) return status;
    if (lang.empty() || ChooseEdition(lang)) return std::nullopt;
    std::string codes;
    for (const Edition& edition : Editions()) {
        // Appended in two steps: GCC 12 at -O3 warns falsely on "literal" + string.
        if (!codes.empty()) codes += '|';
        codes += edition.code;
    }
    err << "vox1: --lang is " << codes << " for the issue in " << Quoted(dir) << ", not " << Quoted(lang) << '\n';
    return kExitUsage;
}

int CheckOwnIssue(const std::string& dir, std::ostream& out, std::ostream& err)
{
    IssueSummary summary;
    if (const std::optional<int> status = Load(dir, err, summary)) return *status;
    out << "vox1: " << ShownValue(dir) << ": a sound issue: " << summary.articles
        << (summary.articles == 1 ? " article, " : " articles, ") << summary.pages
        << (summary.pages == 1 ? " page, " : " pages, ") << summary.editions
        << (summary.editions == 1 ? " edition (" : " editions (") << summary.codes << "), "
        << (summary.ownPicture ? "its own picture" : "the program's own picture")
        << (summary.ownFonts ? ", its own fonts" : ", the program's fonts") << '\n';
    return 0;
}

namespace {

std::string heldFaults;

}   // namespace

const IssueWatch& WatchOwnIssue(const std::string& dir, const std::string& lang)
{
    static IssueWatch watch;
    watch.dir = dir;
    watch.check = [dir](std::string& faults) {
        Problems problems;
        if (IssueFromIsSound(DiskFiles(dir), problems)) return true;
        std::ostringstream lines;
        ListProblems(problems, lines);
        faults = lines.str();
        return false;
    };
    watch.use = [dir, lang](std::string& faults) {
        std::ostringstream lines;
        if (UseOwnIssue(dir, lang, lines)) {
            faults = lines.str();
            return false;
        }
        return true;
    };
    watch.report = [dir](const std::string& faults, bool inTerminal) {
        const std::string lines
            = "vox1: " + ShownValue(dir) + " changed, and the issue in it is not sound; the last sound one stays:\n" + faults;
        // Written into the terminal's screen, the lines would break it:
        // the last of them wait for the end.
        if (inTerminal && isatty(STDERR_FILENO) != 0) {
            heldFaults = lines;
        } else {
            std::cerr << lines << std::flush;
        }
    };
    return watch;
}

void ReportWatchFaults(std::ostream& err)
{
    err << heldFaults;
    heldFaults.clear();
}
