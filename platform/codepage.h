// codepage.h - the program's single-byte encoding: code page 437 with the
// 18 Polish letters at their Mazovia codes.
//
// Used by the front ends that show text as Unicode (terminal, headless dump)
// and by those that read typed Unicode (terminal, headless script).
#pragma once

#include <cstdint>
#include <optional>

// The UTF-8 text of a byte as the screen shows it: 00h a blank, 01h-1Fh and
// 7Fh their graphic forms (smiley, hearts, arrows, ...), FFh a no-break space.
const char* CodePageUtf8(uint8_t code);

// The box-drawing codes the screens frame their boxes with.
inline constexpr uint8_t kBoxTopLeft = 0xDA;      // ┌
inline constexpr uint8_t kBoxTopRight = 0xBF;     // ┐
inline constexpr uint8_t kBoxBottomLeft = 0xC0;   // └
inline constexpr uint8_t kBoxBottomRight = 0xD9;  // ┘
inline constexpr uint8_t kBoxHorizontal = 0xC4;   // ─
inline constexpr uint8_t kBoxVertical = 0xB3;     // │

// The byte for a Unicode character, where the encoding has one. Control
// characters below 20h have none.
std::optional<uint8_t> CodeForUnicode(char32_t c);
