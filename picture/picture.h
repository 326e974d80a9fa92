// picture.h - the picture appended to the executable: showing it, and
// copying it out into "td.bmp".
#pragma once

#include <string>

// The w key of the picture page: 320x200 in 256 colours until a key, then
// the text mode again. The caller draws the page again afterwards.
void ShowPicture();
// The picture's source (content/picture_block.h) in mode 13h: LoadPicture
// opens it as PictureSource and leaves it open, FlipPicture turns its rows
// upright.
void DisplayPictureFile();
void LoadPicture();
void FlipPicture();

// The z key of the picture page: copies the picture into "td.bmp" with a
// progress box; the caller repaints the page afterwards.
void ExtractPicture();
