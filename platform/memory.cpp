// memory.cpp - the memory bus: the adapter's windows and the BIOS data area.
#include "platform/memory.h"

#include "platform/adapter.h"

uint8_t biosDataArea[256];

namespace {

constexpr uint32_t kVideoStart = 0xA0000;
constexpr uint32_t kVideoEnd = 0xC0000;

uint32_t Linear(uint16_t segment, uint16_t offset) { return LinearAddress(segment, offset); }

}   // namespace

uint8_t BusRead(uint32_t linear)
{
    // kVideoEnd is exclusive: 0xBFFFF is the last address that reaches the adapter.
    if (linear >= kVideoStart && linear < kVideoEnd) return VramRead(linear);
    if (InBiosData(linear, 1)) return biosDataArea[linear - kBiosDataLinear];
    return 0;
}

void BusWrite(uint32_t linear, uint8_t value)
{
    if (linear >= kVideoStart && linear < kVideoEnd) {
        VramWrite(linear, value);
    } else if (InBiosData(linear, 1)) {
        biosDataArea[linear - kBiosDataLinear] = value;
    }
}

namespace {

// Whether bytes [offset, offset + bytes) of the segment all lie in the
// adapter's range without the offset wrapping.
bool WholeRunInVideo(uint16_t segment, uint16_t offset, size_t bytes)
{
    const uint32_t at = Linear(segment, offset);
    // The sum is formed in size_t, so it can exceed 16 bits and show a wrap. Two bytes at
    // A000:FFFF make 0x10001 and are refused, although both linear addresses would lie in the
    // video range.
    return offset + bytes <= 0x10000 && at >= kVideoStart && at + bytes <= kVideoEnd;
}

}   // namespace

void PokeBlock(uint16_t segment, uint16_t offset, const uint8_t* data, size_t count)
{
    if (WholeRunInVideo(segment, offset, count)) {
        VramWriteBlock(Linear(segment, offset), data, count);
        return;
    }
    // The cast makes the offset wrap, so the byte after offset 0xFFFF lands at offset 0 of the
    // same segment.
    for (size_t i = 0; i < count; ++i) PokeB(segment, static_cast<uint16_t>(offset + i), data[i]);
}

void PokeCells(uint16_t segment, uint16_t offset, const uint8_t* characters, size_t count, uint8_t attribute)
{
    // Each cell takes two bytes, so 80 characters are tested as a run of 160.
    if (WholeRunInVideo(segment, offset, count * 2)) {
        VramWriteCells(Linear(segment, offset), characters, count, attribute);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        // The attribute is the high byte and so lands after its character in memory: 'A' with
        // attribute 0x07 is the word 0x0741, stored as 0x41, 0x07.
        PokeW(segment, static_cast<uint16_t>(offset + 2 * i), static_cast<uint16_t>(attribute << 8 | characters[i]));
    }
}

void PokeWords(uint16_t segment, uint16_t offset, uint16_t value, size_t count)
{
    if (WholeRunInVideo(segment, offset, count * 2)) {
        VramFillWords(Linear(segment, offset), value, count);
        return;
    }
    for (size_t i = 0; i < count; ++i) PokeW(segment, static_cast<uint16_t>(offset + 2 * i), value);
}
