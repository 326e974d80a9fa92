// loaded_issue.h - an issue read from a folder at start (vox1 --issue DIR),
// put in place of the compiled one: every screen, the export and the
// front ends then read it through content/issue.h as they read the
// compiled issue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/format/format.h"

// What --check says of an issue that is sound.
struct IssueSummary {
    int articles = 0;   // in the first edition
    int pages = 0;
    int editions = 0;
    std::string codes;   // "pl, en"
    bool ownFonts = false;
    bool ownPicture = false;   // a sound picture.bmp or picture.png (the caller puts it in place: UseIssuePicture)
    std::vector<uint8_t> pictureBlock;   // picture.png made into the block; empty for picture.bmp
};

// Reads and checks the issue, with its picture.bmp where it has one (320x200,
// 8 bits, 256 colours: the layout of td.bmp) or its picture.png (320x200,
// a palette or true colour, made into that layout; never both); when it is sound, builds its editions, puts
// them in place of the compiled ones (UseIssue) and keeps them for the rest
// of the run. Otherwise `problems` says why and nothing changes.
bool UseIssueFrom(const issue_format::IssueFiles& files, issue_format::Problems& problems, IssueSummary* summary = nullptr);

// The same reading and checking, with nothing put in place: whether
// UseIssueFrom would take the issue as it is now (a live preview asks
// while the program still runs on the issue in place).
bool IssueFromIsSound(const issue_format::IssueFiles& files, issue_format::Problems& problems);
