// size.cpp - the largest sharp window that fits.
#include "frontend/window/size.h"

#include <algorithm>

#include "platform/display.h"

WindowSize FirstWindowSize(int usableWidth, int usableHeight, bool aspect43)
{
    const int pictureWidth = kTextColumns * 9, pictureHeight = aspect43 ? pictureWidth * 3 / 4 : kTextRows * 16;
    const int width = std::max(1, usableWidth), height = std::max(1, usableHeight);
    const int scale = std::min(width / pictureWidth, height / pictureHeight);
    if (scale >= 1) return {pictureWidth * scale, pictureHeight * scale};
    // Smaller than the picture: as wide as fits with the picture's shape.
    const int fitWidth = std::min(width, height * pictureWidth / pictureHeight);
    return {std::max(1, fitWidth), std::max(1, fitWidth * pictureHeight / pictureWidth)};
}
