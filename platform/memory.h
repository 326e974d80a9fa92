// memory.h - the real-mode memory bus of the emulated PC, segment:offset.
//
// A000h-BFFFFh goes to the adapter (adapter.h), 0040h:0000h-00FFh is the
// BIOS data area (bios.h names its fields). Nothing else of the first
// megabyte is modelled: reads give 0, writes are dropped.
#pragma once

#include <cstddef>
#include <cstdint>

uint8_t PeekB(uint16_t segment, uint16_t offset);
void PokeB(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t PeekW(uint16_t segment, uint16_t offset);   // little-endian, as the 8086 reads it
void PokeW(uint16_t segment, uint16_t offset, uint16_t value);

// REP MOVSB and REP STOSW: `count` bytes, or `count` copies of one word,
// stored from segment:offset up, with the offset wrapping within the segment
// as the 8086's does. The same result as the Pokes one by one; the BIOS
// clears and loads the adapter's memory with them.
void PokeBlock(uint16_t segment, uint16_t offset, const uint8_t* data, size_t count);
void PokeWords(uint16_t segment, uint16_t offset, uint16_t value, size_t count);

// The BIOS data area, 256 bytes at linear 400h.
extern uint8_t biosDataArea[256];
