// own_issue.cpp - reading an issue's folder at start.
#include "cli/own_issue.h"

#include <unistd.h>

#include <algorithm>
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

// An issue read and checked, not yet in place.
struct OwnIssue {
    CheckedIssue issue;
    IssueSummary summary;
};

// Reads and checks the issue in `dir` into `read`: false when it is not
// sound, its faults in `problems`.
bool ReadChecked(const std::string& dir, OwnIssue& read, Problems& problems)
{
    read.summary = {};
    read.issue = CheckIssueFrom(DiskFiles(dir), problems, &read.summary);
    return static_cast<bool>(read.issue);
}

// As ReadChecked: no value when the issue is sound, else the exit status
// after its faults went to `err`.
std::optional<int> Read(const std::string& dir, std::ostream& err, OwnIssue& read)
{
    Problems problems;
    if (ReadChecked(dir, read, problems)) return std::nullopt;
    ListProblems(problems, err);
    return kExitBadContent;
}

bool HasEdition(const IssueSummary& summary, const std::string& lang)
{
    return lang.empty()
        || std::find(summary.editionCodes.begin(), summary.editionCodes.end(), lang) != summary.editionCodes.end();
}

std::string EditionChoices(const IssueSummary& summary)
{
    std::string codes;
    for (const std::string& code : summary.editionCodes) {
        // Appended in two steps: GCC 12 at -O3 warns falsely on "literal" + string.
        if (!codes.empty()) codes += '|';
        codes += code;
    }
    return codes;
}

// Puts what Read read in place: the issue, its picture (or the program's
// own again) and the edition `lang` names (empty: its first).
void Use(OwnIssue& read, const std::string& dir, const std::string& lang)
{
    UseCheckedIssue(std::move(read.issue));
    if (read.summary.ownPicture) {
        UseIssuePictureBlock(std::move(read.summary.pictureBlock), dir + "/" + read.summary.pictureFile);
    } else {
        DropIssuePictureBlock();
    }
    if (!lang.empty()) ChooseEdition(lang);
    read = {};
}

}   // namespace

std::optional<int> UseOwnIssue(const std::string& dir, const std::string& lang, std::ostream& err)
{
    OwnIssue read;
    if (const std::optional<int> status = Read(dir, err, read)) return status;
    if (!HasEdition(read.summary, lang)) {
        err << "vox1: --lang is " << EditionChoices(read.summary) << " for the issue in " << Quoted(dir) << ", not "
            << Quoted(lang) << '\n';
        return kExitUsage;
    }
    Use(read, dir, lang);
    return std::nullopt;
}

int CheckOwnIssue(const std::string& dir, std::ostream& out, std::ostream& err)
{
    OwnIssue read;
    if (const std::optional<int> status = Read(dir, err, read)) return *status;
    const IssueSummary& summary = read.summary;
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

// The faults in the one line of a front end's notice: the first, cut to
// fit, and how many more.
std::string NoticeLine(const Problems& problems)
{
    if (problems.empty()) return {};
    const std::string more = problems.size() > 1 ? " and " + std::to_string(problems.size() - 1) + " more" : "";
    constexpr size_t kEllipsis = 3;
    return ShownLine(ProblemLine(problems.front()), kIssueNoticeBytes - kEllipsis - more.size()) + more;
}

}   // namespace

const IssueWatch& WatchOwnIssue(const std::string& dir, const std::string& lang)
{
    static IssueWatch watch;
    // What the last check read, until it is put in place.
    static OwnIssue pending;
    watch.dir = dir;
    watch.check = [dir, lang](IssueFaults& faults) {
        Problems problems;
        // The edition the command line asked for is gone: taking the issue
        // would show another one, which is not what the author is looking at.
        if (ReadChecked(dir, pending, problems) && !HasEdition(pending.summary, lang)) {
            problems.push_back({ShownValue(dir, kShownPathBytes), 0, 0,
                                "--lang " + Quoted(lang) + " names no edition of the issue any more: it has "
                                    + EditionChoices(pending.summary) + "; put it back, or start vox1 again without --lang"});
            pending = {};
        }
        if (pending.issue) return true;
        std::ostringstream lines;
        ListProblems(problems, lines);
        faults.lines = lines.str();
        faults.notice = NoticeLine(problems);
        return false;
    };
    watch.use = [dir, lang] {
        heldFaults.clear();   // what they were about is mended
        Use(pending, dir, lang);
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
