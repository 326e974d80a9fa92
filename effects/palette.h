// palette.h - reading, blacking out and fading ranges of the DAC palette.
//
// All of it goes through the DAC ports 3C7h-3C9h. A range first..last always
// addresses a full 768-byte Palette by absolute entry index: its data lies at
// bytes 3*first to 3*last+2, and bytes outside the range are never touched.
#pragma once

#include <array>
#include <cstdint>

// 256 entries of (red, green, blue), 0-63 each; entry i at bytes 3i..3i+2.
using Palette = std::array<uint8_t, 768>;

// Called after every pass of FadeInRange; may be null.
using FadeStepHook = void (*)();

// Waits until a vertical retrace is under way, then writes entries
// first..last of pal to the DAC in one run of data writes.
void SetPaletteRange(const Palette& pal, uint16_t first, uint16_t last);
// Reads entries first..last from the DAC into pal at their own positions.
void GetPaletteRange(Palette& pal, uint16_t first, uint16_t last);
// Writes black to entries first..last through SetPaletteRange.
void BlackOutRange(uint16_t first, uint16_t last);
// Fades first..last from black to target in steps+1 passes (steps at least
// 1): compute, wait for the retrace, write, then the hook. The target is
// copied on entry.
void FadeInRange(const Palette& target, uint8_t first, uint8_t last, uint8_t steps, FadeStepHook hook);

// The picture viewer's colours, all zero at start.
extern Palette PicturePalette;
// Writes all 256 entries of PicturePalette, the index written before each
// entry, without waiting for the retrace.
void SetWholePalette();
