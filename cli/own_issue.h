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
