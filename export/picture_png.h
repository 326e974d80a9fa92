// picture_png.h - the picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The picture block (a 320x200 BMP with 256 colours) out of the file that
// PictureSourcePath names, checked as the viewer checks it. False with a
// sentence saying what is wrong when the file cannot be read or its end
// holds no intact picture.
bool ReadPictureBlock(std::vector<uint8_t>& block, std::string& error);

// The block as an indexed PNG: the BMP's 256 colours as its palette, every
// pixel its colour index, rows top first. The block must have passed
// ReadPictureBlock's check. False with libpng's reason should it fail.
bool PicturePng(const std::vector<uint8_t>& block, std::string& png, std::string& error);
