// picture_png.h - an issue's picture.png made into the picture block, the
// BMP file td.bmp is (content/picture_block.h): a PNG of 320x200 pixels
// with a palette keeps its colours and their order; one in true colour (or
// grey) is reduced to 256 colours, dithered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The block for the PNG file's bytes, or (with `block` left empty) what is
// wrong with them: one sentence without its full stop.
std::string PictureBlockFromPng(const std::string& png, std::vector<uint8_t>& block);
