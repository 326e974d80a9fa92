// picture.h - the picture appended to the executable: showing it, and
// copying it out into "td.bmp".
#pragma once

#include <string>

// The w key of the picture page: 320x200 in 256 colours until a key, then
// the text mode again. The caller draws the page again afterwards.
void ShowPicture();
void DisplayPictureFile(const std::string& name);
void LoadPicture(const std::string& name);
void FlipPicture();

// The z key of the picture page: copies the picture into "td.bmp" with a
// progress box; the caller repaints the page afterwards.
void ExtractPicture();
