// emit.h - the checked issue as C++: the constant tables content/issue.h
// declares, with the accessors that choose between them and an issue read
// at start.
#pragma once

#include <string>

#include "content/format/format.h"

namespace issue_format {

std::string EmitIssue(const IssueSource& issue, const std::string& nameSpace);

}   // namespace issue_format
