// web_folder.h - vox1 --issue DIR --web OUT: the browser edition carrying
// the issue read from DIR, written into OUT.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Where the browser edition's folder (and web-issue beside it) is looked
// for, first to last: beside the installed program, where it was
// installed, and where ./build.sh web writes it in this build tree.
std::vector<std::string> WebEditionPlaces();

// Copies the browser edition's files (from the first of `places` that holds
// one) into `out` (made if missing), with index.html loading issue.js,
// which holds the files of the issue in `dir` (already read and checked) as
// data, and a service worker of its own version that keeps issue.js too;
// beside each file its .gz and .br copies where they are smaller. Files of
// `out` that --web does not write stay as they are. One line on
// `say`/`err`; returns the exit status.
int WriteWebFolder(const std::string& dir, const std::string& out, std::ostream& say, std::ostream& err,
                   const std::vector<std::string>& places = WebEditionPlaces());
