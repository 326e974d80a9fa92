// own_issue.h - vox1 --issue DIR: the issue in a folder read at start, in
// place of the compiled one, and --check's verdict on it.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

// Reads and checks the issue in `dir` and chooses the edition `lang` names
// (empty: its first). No value when it is in place; else the exit status,
// after each fault went to `err` as "file:line:column: what is wrong" (the
// first 20, then how many more).
std::optional<int> UseOwnIssue(const std::string& dir, const std::string& lang, std::ostream& err);

// --issue DIR --check: the same, then one line on `out` that sums it up.
int CheckOwnIssue(const std::string& dir, std::ostream& out, std::ostream& err);

struct IssueWatch;

// --issue DIR --watch: how the window or the terminal reads the folder
// again as it changes (frontend/core/issue_watch.h). Faults of a change that
// is not taken go to standard error at once, unless the reader is shown in
// the terminal that standard error writes to: then the last of them wait
// for ReportWatchFaults, after the terminal is restored.
const IssueWatch& WatchOwnIssue(const std::string& dir, const std::string& lang);

// The faults of the last change that was not taken, if any were held back.
void ReportWatchFaults(std::ostream& err);
