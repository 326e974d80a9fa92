// export.h - vox1 --export DIR: the issue written out as files.
//
// Writes issue.txt, index.html, 01.html ... 15.html, style.css and
// picture.png (see issue_files.h and picture_png.h) into DIR, creating DIR
// and its parents when missing. Every file is built in memory first, then
// written in DIR as a staged file (see base/staged_file.h: nameless, or
// under a temporary name) and committed to disk; only once all of them are
// written do they get their names, each replacing the old file in one step.
// A failure on the way drops the staged files and names nothing, so DIR
// keeps an earlier export whole; other files in DIR stay untouched.
// Runs on the emulated PC (it draws every page) but starts no front end.
#pragma once

#include <string>
#include <vector>

#include "base/exit_status.h"

struct ExportResult {
    // 0; kExitNoPicture: the executable holds no intact picture, or a
    // damaged one; kExitOutputFailed: DIR or a file in it could not be written.
    int exitCode = 0;
    std::string message;   // one line: what was written, or what went wrong
};

// Called by main for --export. Powers the PC on.
ExportResult ExportIssue(const std::string& dir);

// Called by main for --check: whether the picture at the end of the
// executable is whole, its header and its checksum (content/picture_block.h);
// "ok: ..." and 0, or the fault and kExitNoPicture.
ExportResult CheckPicture();

struct OutputFile {
    std::string name;   // a plain file name inside the folder
    std::string bytes;
};

// Writes `files` into `dir` as described above. False with one line naming
// the path and the system's reason.
bool WriteFilesInto(const std::string& dir, const std::vector<OutputFile>& files, std::string& error);
