// render.h - the adapter's screen as the monitor shows it, in RGB.
//
// Text modes at 720x400 (9-dot cells; the ninth column repeats the eighth
// for codes C0h-DFh), the font from plane 2, colours through the attribute
// palette and the DAC; mode 13h at 320x200. Used by the window and by the
// headless front end's screenshots, so both show the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB, row by row
};

// `frame` is the number of 70 Hz frames since power-on: attribute bit 7 and
// the cursor blink with a period of 32 frames (16 on, 16 off).
void RenderScreen(Image& image, int64_t frame);

// Writes an 8-bit RGB PNG; false with a one-line reason on failure.
bool WritePng(const std::string& path, const Image& image, std::string& error);
