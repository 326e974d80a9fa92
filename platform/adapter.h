// adapter.h - the emulated VGA adapter: register files, planes, DAC, retrace.
//
// The program reaches the adapter the way a DOS program reaches real
// hardware: byte and word writes to I/O ports, and reads and writes of the
// memory windows at A000h (graphics, or plane 2 when the font is mapped) and
// B800h (colour text). The register files below are indexed like the
// hardware's; front ends see them only through display.h.
//
// Ports handled:
//   3C0h      attribute controller, index/data flip-flop reset by a read of 3DAh
//   3C2h/3CCh miscellaneous output (write/read)
//   3C4h/3C5h sequencer index/data: 2 map mask, 4 memory mode
//   3C7h      DAC read index (write); DAC state (read)
//   3C8h      DAC write index
//   3C9h      DAC data: red, green, blue in turn, 6 bits each; the index
//             advances by itself after every third byte, for reads and writes
//   3CEh/3CFh graphics controller index/data: 4 read map select, 5 graphics
//             mode, 6 miscellaneous (memory map and odd/even chaining)
//   3D4h/3D5h CRT controller index/data: 0Ah/0Bh cursor start/end,
//             0Ch/0Dh start address, 0Eh/0Fh cursor location
//   3DAh      input status 1: bit 3 vertical retrace, bit 0 display disabled
// A 16-bit output to an index port writes the index (low byte) and then the
// data port (high byte), as an OUT DX,AX does.
//
// Memory: four planes of 64 KiB. The graphics controller's miscellaneous
// register picks the window (A000h 128K, A000h 64K, B000h 32K, B800h 32K);
// an address outside it reads 0FFh and drops writes, which is how the absent
// monochrome window at B000h looks on this colour adapter. With odd/even
// addressing on (memory mode bit 2 clear) even addresses reach plane 0 and
// odd ones plane 1, each at the address with bit 0 cleared: character bytes
// in plane 0, attributes in plane 1. With chain-4 (memory mode bit 3) address
// bits 0-1 pick the plane, as in mode 13h. Otherwise a write reaches every
// plane the map mask enables and a read comes from the read map select's
// plane: that is how the font in plane 2 is written. Only write mode 0
// without set/reset or logical operations is modelled; the BIOS and the
// program use nothing else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/display.h"   // the frame model's timing

inline constexpr int kCellWriteBlock = 64;   // words; 32K is a whole number of them

struct Adapter {
    std::array<std::array<uint8_t, 0x10000>, 4> planes{};

    uint8_t miscOutput = 0;
    uint8_t seqIndex = 0;
    std::array<uint8_t, 5> seq{};   // 0 reset, 1 clocking, 2 map mask, 3 char map select, 4 memory mode
    uint8_t gcIndex = 0;
    std::array<uint8_t, 9> gc{};   // 4 read map select, 5 graphics mode, 6 miscellaneous, 8 bit mask
    uint8_t crtcIndex = 0;
    std::array<uint8_t, 25> crtc{};   // 0Ah/0Bh cursor shape, 0Ch/0Dh start, 0Eh/0Fh cursor location
    uint8_t attrIndex = 0;
    bool attrExpectData = false;   // the 3C0h flip-flop
    std::array<uint8_t, 21> attr{};   // 0-15 palette, 10h mode control, 11h overscan, 12h plane enable, 14h colour select

    std::array<uint8_t, 768> dac{};   // 256 entries of red, green, blue, 6 bits each
    uint8_t dacWriteIndex = 0;
    uint8_t dacWriteComponent = 0;
    uint8_t dacReadIndex = 0;
    uint8_t dacReadComponent = 0;
    bool dacLastWasRead = false;

    // Bumped by every write that can change what is shown; front ends skip
    // presenting a frame when it has not moved.
    uint64_t changes = 0;

    // For each of the 32K character and attribute words of planes 0 and 1,
    // the change count of the last write that reached it: how a front end
    // finds the cells a step wrote without looking at the others.
    std::array<uint64_t, 0x8000> cellWrites{};
    // The same for each block of kCellWriteBlock words: the last write that
    // reached any of them, so that a block nothing wrote is passed over whole.
    std::array<uint64_t, 0x8000 / kCellWriteBlock> blockWrites{};
};

// The one adapter of this PC.
extern Adapter vga;

inline constexpr uint16_t kPortAttribute = 0x3C0;
inline constexpr uint16_t kPortMiscWrite = 0x3C2;
inline constexpr uint16_t kPortSequencer = 0x3C4;
inline constexpr uint16_t kPortDacReadIndex = 0x3C7;
inline constexpr uint16_t kPortDacWriteIndex = 0x3C8;
inline constexpr uint16_t kPortDacData = 0x3C9;
inline constexpr uint16_t kPortMiscRead = 0x3CC;
inline constexpr uint16_t kPortGraphics = 0x3CE;
inline constexpr uint16_t kPortCrtc = 0x3D4;
inline constexpr uint16_t kPortInputStatus = 0x3DA;

inline constexpr uint16_t kSegmentGraphics = 0xA000;
inline constexpr uint16_t kSegmentMonoText = 0xB000;
inline constexpr uint16_t kSegmentColourText = 0xB800;

// Port I/O. Used by the video BIOS and by the magazine's palette, font and
// retrace code.
void OutB(uint16_t port, uint8_t value);
void OutW(uint16_t port, uint16_t value);   // index in the low byte, value in the high byte
uint8_t InB(uint16_t port);

// The adapter's side of the memory bus; linear addresses A0000h-BFFFFh.
// Called by memory.h's Peek and Poke.
uint8_t VramRead(uint32_t linear);
void VramWrite(uint32_t linear, uint8_t value);
// A run of bytes, or of one word, at consecutive addresses: the same result
// (planes and change count) as writing them one by one, without decoding
// the window for each. Called by memory.h's PokeBlock and PokeWords.
void VramWriteBlock(uint32_t linear, const uint8_t* data, size_t count);
void VramFillWords(uint32_t linear, uint16_t value, size_t words);
// `cells` character and attribute words, the characters from `characters`
// and one attribute for all: the block of those words. Called by PokeCells.
void VramWriteCells(uint32_t linear, const uint8_t* characters, size_t cells, uint8_t attribute);

// The frame model (kFrameNs, kRetraceStartNs, ...) is in display.h.
bool InVerticalRetrace(int64_t ns);
int64_t NextRetraceStart(int64_t ns);   // the first moment >= ns at which a retrace begins

// The two retrace waits, asleep instead of polling 3DAh in a loop.
// WaitWhileRetrace returns at once when no retrace is under way;
// WaitUntilRetrace returns at once when one is.
void WaitWhileRetrace();
void WaitUntilRetrace();
