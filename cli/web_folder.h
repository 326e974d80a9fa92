// web_folder.h - vox1 --issue DIR --web OUT: the browser edition carrying
// the issue read from DIR, written into OUT.
#pragma once

#include <iosfwd>
#include <string>

// Copies the browser edition's files (the installed ones, or those
// ./build.sh web wrote in this build tree) into `out` (made if missing),
// with index.html loading issue.js, which holds the files of the issue in
// `dir` (already read and checked) as data, and a service worker of its own
// version that keeps issue.js too. Files of `out` that --web does not write
// stay as they are. One line on `out`/`err`; returns the exit status.
int WriteWebFolder(const std::string& dir, const std::string& out, std::ostream& say, std::ostream& err);
