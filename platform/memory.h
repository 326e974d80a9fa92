// memory.h - the real-mode memory bus of the emulated PC, segment:offset.
//
// A000h-BFFFFh goes to the adapter (adapter.h), 0040h:0000h-00FFh is the
// BIOS data area (bios.h names its fields). Nothing else of the first
// megabyte is modelled: reads give 0, writes are dropped.
#pragma once

#include <cstddef>
#include <cstdint>

// The BIOS data area, 256 bytes at linear 400h.
extern uint8_t biosDataArea[256];

// A byte at a linear address, anywhere in the first megabyte and a little
// beyond, as segment:offset reaches it.
uint8_t BusRead(uint32_t linear);
void BusWrite(uint32_t linear, uint8_t value);

inline uint32_t LinearAddress(uint16_t segment, uint16_t offset) { return (static_cast<uint32_t>(segment) << 4) + offset; }

// The BIOS and the console read and write the data area all the time, so
// the Peeks and Pokes reach it without a call.
inline constexpr uint32_t kBiosDataLinear = 0x400;
inline bool InBiosData(uint32_t linear, uint32_t bytes) { return linear - kBiosDataLinear <= sizeof biosDataArea - bytes; }

inline uint8_t PeekB(uint16_t segment, uint16_t offset)
{
    const uint32_t at = LinearAddress(segment, offset);
    return InBiosData(at, 1) ? biosDataArea[at - kBiosDataLinear] : BusRead(at);
}

inline void PokeB(uint16_t segment, uint16_t offset, uint8_t value)
{
    const uint32_t at = LinearAddress(segment, offset);
    if (InBiosData(at, 1)) {
        biosDataArea[at - kBiosDataLinear] = value;
    } else {
        BusWrite(at, value);
    }
}

// Little-endian, as the 8086 reads and writes it; the second byte at the
// next linear address.
inline uint16_t PeekW(uint16_t segment, uint16_t offset)
{
    const uint32_t at = LinearAddress(segment, offset);
    if (InBiosData(at, 2)) {
        const uint8_t* word = biosDataArea + (at - kBiosDataLinear);
        return static_cast<uint16_t>(word[0] | word[1] << 8);
    }
    return static_cast<uint16_t>(BusRead(at) | BusRead(at + 1) << 8);
}

inline void PokeW(uint16_t segment, uint16_t offset, uint16_t value)
{
    const uint32_t at = LinearAddress(segment, offset);
    if (InBiosData(at, 2)) {
        biosDataArea[at - kBiosDataLinear] = static_cast<uint8_t>(value & 0xFF);
        biosDataArea[at - kBiosDataLinear + 1] = static_cast<uint8_t>(value >> 8);
        return;
    }
    BusWrite(at, static_cast<uint8_t>(value & 0xFF));
    BusWrite(at + 1, static_cast<uint8_t>(value >> 8));
}

// REP MOVSB and REP STOSW: `count` bytes, or `count` copies of one word,
// stored from segment:offset up, with the offset wrapping within the segment
// as the 8086's does. The same result as the Pokes one by one; the BIOS
// clears and loads the adapter's memory with them.
void PokeBlock(uint16_t segment, uint16_t offset, const uint8_t* data, size_t count);
void PokeWords(uint16_t segment, uint16_t offset, uint16_t value, size_t count);
// REP MOVSW of `count` character and attribute words: the characters from
// `characters`, the attribute the same in every word. The console writes a
// row of text with it.
void PokeCells(uint16_t segment, uint16_t offset, const uint8_t* characters, size_t count, uint8_t attribute);
