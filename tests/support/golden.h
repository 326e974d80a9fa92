// golden.h - expected screens kept as files under tests/screens/.
//
// A file NAME.screen holds a text screen as the dump writes it: 25 rows of
// 80 characters in UTF-8 (blanks at a row's end may be left off), an empty
// line, then 25 rows of 160 hex digits, the attribute of each cell. Tests
// compare what a run shows with it cell by cell; with VOX1_UPDATE_SCREENS=1
// in the environment the table of scripted screens writes its files anew
// instead (see tests/screens/README.md).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frontend/headless/headless.h"

// Whether this run writes expected screens instead of comparing them.
bool UpdatingScreens();

// Empty when `actual` shows the screen of NAME.screen, in every character and
// attribute of each row `rows` lets through; otherwise what differs first,
// the row expected and the row shown, for the failure message.
std::string ScreenDifference(const std::string& name, const Snapshot& actual, const std::function<bool(int row)>& rows = {});

// The screen of NAME.screen in `screen`'s rows, codes and attributes; false
// with a message when the file is missing or malformed.
bool ReadScreen(const std::string& name, Snapshot& screen, std::string& error);

// The name of the file of page `page` of article `article`.
std::string PageScreen(int article, int page);

// Writes `actual` as NAME.screen; false with a message when it cannot.
bool WriteScreen(const std::string& name, const Snapshot& actual, std::string& error);

// The NAME.screen files the folder holds, sorted, without the extension;
// those in a folder of an edition as "en/NAME".
std::vector<std::string> ScreenFiles();
void RemoveScreenFile(const std::string& name);
