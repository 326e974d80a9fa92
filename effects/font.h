// font.h - replacing character shapes in the adapter's character generator.
//
// The character generator is plane 2: one 32-byte slot per code, slot c at
// c*32. While the text mode stays on, every cell that shows a replaced code
// takes the new shape at once.
#pragma once

#include <cstdint>

// Writes count glyphs of bytesPerGlyph bytes each into the slots of codes
// firstCode, firstCode+1, ...; the rest of each 32-byte slot is left as it is.
// Callers keep bytesPerGlyph at most 32 and the codes within 0-255.
void LoadGlyphs(const uint8_t* glyphs, uint16_t firstCode, uint16_t count, uint16_t bytesPerGlyph);

// Loads the 18 national letters over the built-in font, one font access per
// glyph. Called after every menu draw, every page draw and by the outro.
void LoadNationalGlyphs();
