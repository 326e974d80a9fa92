// memory.cpp - the memory bus: the adapter's windows and the BIOS data area.
#include "platform/memory.h"

#include "platform/adapter.h"

uint8_t biosDataArea[256];

namespace {

constexpr uint32_t kBiosDataStart = 0x400;
constexpr uint32_t kVideoStart = 0xA0000;
constexpr uint32_t kVideoEnd = 0xC0000;

uint32_t Linear(uint16_t segment, uint16_t offset)
{
    return (static_cast<uint32_t>(segment) << 4) + offset;
}

uint8_t ReadLinear(uint32_t linear)
{
    if (linear >= kVideoStart && linear < kVideoEnd) return VramRead(linear);
    if (linear >= kBiosDataStart && linear < kBiosDataStart + sizeof biosDataArea) {
        return biosDataArea[linear - kBiosDataStart];
    }
    return 0;
}

void WriteLinear(uint32_t linear, uint8_t value)
{
    if (linear >= kVideoStart && linear < kVideoEnd) {
        VramWrite(linear, value);
    } else if (linear >= kBiosDataStart && linear < kBiosDataStart + sizeof biosDataArea) {
        biosDataArea[linear - kBiosDataStart] = value;
    }
}

}  // namespace

uint8_t PeekB(uint16_t segment, uint16_t offset)
{
    return ReadLinear(Linear(segment, offset));
}

void PokeB(uint16_t segment, uint16_t offset, uint8_t value)
{
    WriteLinear(Linear(segment, offset), value);
}

uint16_t PeekW(uint16_t segment, uint16_t offset)
{
    const uint32_t at = Linear(segment, offset);
    return static_cast<uint16_t>(ReadLinear(at) | ReadLinear(at + 1) << 8);
}

void PokeW(uint16_t segment, uint16_t offset, uint16_t value)
{
    const uint32_t at = Linear(segment, offset);
    WriteLinear(at, static_cast<uint8_t>(value & 0xFF));
    WriteLinear(at + 1, static_cast<uint8_t>(value >> 8));
}

namespace {

// Whether bytes [offset, offset + bytes) of the segment all lie in the
// adapter's range without the offset wrapping.
bool WholeRunInVideo(uint16_t segment, uint16_t offset, size_t bytes)
{
    const uint32_t at = Linear(segment, offset);
    return offset + bytes <= 0x10000 && at >= kVideoStart && at + bytes <= kVideoEnd;
}

}  // namespace

void PokeBlock(uint16_t segment, uint16_t offset, const uint8_t* data, size_t count)
{
    if (WholeRunInVideo(segment, offset, count)) {
        VramWriteBlock(Linear(segment, offset), data, count);
        return;
    }
    for (size_t i = 0; i < count; ++i) PokeB(segment, static_cast<uint16_t>(offset + i), data[i]);
}

void PokeWords(uint16_t segment, uint16_t offset, uint16_t value, size_t count)
{
    if (WholeRunInVideo(segment, offset, count * 2)) {
        VramFillWords(Linear(segment, offset), value, count);
        return;
    }
    for (size_t i = 0; i < count; ++i) PokeW(segment, static_cast<uint16_t>(offset + 2 * i), value);
}
