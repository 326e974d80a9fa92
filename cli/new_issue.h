// new_issue.h - vox1 --new-issue DIR: a starter issue an author edits.
#pragma once

#include <iosfwd>
#include <string>

// Writes the starter issue into `dir` (made if missing, or an empty
// folder). A folder that exists and is not empty is refused and nothing is
// written (kExitUsage); a file that cannot be written gives
// kExitOutputFailed. One line on `out` or `err` says which.
int WriteNewIssue(const std::string& dir, std::ostream& out, std::ostream& err);
