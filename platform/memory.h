// memory.h - the real-mode memory bus of the emulated PC, segment:offset.
//
// A000h-BFFFFh goes to the adapter (adapter.h), 0040h:0000h-00FFh is the
// BIOS data area (bios.h names its fields). Nothing else of the first
// megabyte is modelled: reads give 0, writes are dropped.
#pragma once

#include <cstdint>

uint8_t PeekB(uint16_t segment, uint16_t offset);
void PokeB(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t PeekW(uint16_t segment, uint16_t offset);   // little-endian, as the 8086 reads it
void PokeW(uint16_t segment, uint16_t offset, uint16_t value);

// The BIOS data area, 256 bytes at linear 400h.
extern uint8_t biosDataArea[256];
