// page.h - the page screen: frame, heading, text and status line.
#pragma once

#include <string>

#include "content/issue.h"

// Clears the screen (mode reset) and draws page n of the article in full.
void DrawPage(const Article& article, int n);
// Draws the frame lines, heading, text and status line over the screen as it
// is: no mode reset, no side borders, nothing cleared.
void RepaintPage(const Article& article, int n);
// The 79-character status line.
std::string StatusText(int n, int m, int hintColumn, std::string_view credit);
