// own_issue.cpp - reading an issue's folder at start.
#include "cli/own_issue.h"

#include <ostream>

#include "base/exit_status.h"
#include "base/shown.h"
#include "content/issue.h"
#include "content/loaded_issue.h"
#include "content/picture_block.h"

namespace {

using namespace issue_format;

std::optional<int> Load(const std::string& dir, std::ostream& err, IssueSummary& summary)
{
    Problems problems;
    if (UseIssueFrom(DiskFiles(dir), problems, &summary)) {
        if (summary.ownPicture) UseIssuePicture(dir + "/picture.bmp");
        return std::nullopt;
    }
    for (size_t i = 0; i < problems.size() && i < kProblemsListed; ++i) err << ProblemLine(problems[i]) << '\n';
    if (problems.size() > kProblemsListed) err << "and " << problems.size() - kProblemsListed << " more\n";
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
