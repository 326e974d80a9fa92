// picture_block.h - the shape of the picture where the program finds
// it: the last kPictureBlockBytes bytes of the executable, a complete
// 320x200 BMP file with 256 colours. The drawing tool writes it, the append
// tool checks its size, the viewer and the extraction read it.
// Header-only, so the build-time tools share it.
//
// The block, little-endian:
//   0     "BM"               2   file size 65,078   6  reserved
//   10    pixel offset 1,078 14  info header 40     18 width 320
//   22    height 200 (bottom row first)             26 planes 1
//   28    bits per pixel 8   30  compression 0      34 image size 64,000
//   54    colour table: 256 x (blue, green, red, 0)
//   1,078 pixels: 200 rows of 320 colour indices, bottom row first
#pragma once

#include <cstdint>

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;
inline constexpr int kPictureHeaderBytes = 54;   // file header 14, info header 40
inline constexpr int64_t kColourTableBytes = 256 * 4;
inline constexpr int64_t kPixelOffset = kPictureHeaderBytes + kColourTableBytes;
inline constexpr int64_t kPixelBytes = int64_t{kPictureWidth} * kPictureHeight;
inline constexpr int64_t kPictureBlockBytes = kPixelOffset + kPixelBytes;
static_assert(kPictureBlockBytes == 65'078);
