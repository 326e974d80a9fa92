// picture_png.h - the picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The block as an indexed PNG: the BMP's 256 colours as its palette, every
// pixel its colour index, rows top first. The block must have passed
// ReadPictureBlock's check (content/picture_block.h). False with libpng's reason should it fail.
bool PicturePng(const std::vector<uint8_t>& block, std::string& png, std::string& error);
