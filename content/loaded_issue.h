// loaded_issue.h - an issue read from a folder at start (vox1 --issue DIR),
// put in place of the compiled one: every screen, the export and the
// front ends then read it through content/issue.h as they read the
// compiled issue.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/format/format.h"

// What --check says of an issue that is sound.
struct IssueSummary {
    int articles = 0;   // in the first edition
    int pages = 0;
    int editions = 0;
    std::string codes;   // "pl, en"
    std::vector<std::string> editionCodes;   // "pl", "en"
    bool ownFonts = false;
    bool ownPicture = false;   // a sound picture.bmp or picture.png (the caller puts it in place: UseIssuePictureBlock)
    std::vector<uint8_t> pictureBlock;   // its bytes, or picture.png made into the block
    std::string pictureFile;   // "picture.bmp" or "picture.png"
};

// An issue read and checked, not yet in place (CheckIssueFrom).
class LoadedIssue;
struct LoadedIssueEnd {
    void operator()(LoadedIssue* issue) const;
};
using CheckedIssue = std::unique_ptr<LoadedIssue, LoadedIssueEnd>;

// Reads and checks the issue, with its picture.bmp where it has one (320x200,
// 8 bits, 256 colours: the layout of td.bmp) or its picture.png (320x200,
// a palette or true colour, made into that layout; never both), and builds
// its editions with nothing put in place: a live preview reads the folder
// while the program still runs on the issue in place. Null when it is not
// sound: `problems` says why.
CheckedIssue CheckIssueFrom(const issue_format::IssueFiles& files, issue_format::Problems& problems,
                            IssueSummary* summary = nullptr);
// Puts a checked issue's editions in place of those in place now (UseIssue)
// and keeps them for the rest of the run.
void UseCheckedIssue(CheckedIssue issue);

// The two at once: when the issue is sound, it is in place; otherwise
// `problems` says why and nothing changes.
bool UseIssueFrom(const issue_format::IssueFiles& files, issue_format::Problems& problems, IssueSummary* summary = nullptr);
