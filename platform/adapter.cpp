// adapter.cpp - the VGA adapter's ports, memory decode and frame model.
#include "platform/adapter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/trace.h"

Adapter vga;

namespace {

// Memory map select, graphics controller register 6 bits 2-3.
struct Window {
    uint32_t base;
    uint32_t size;
};

Window MappedWindow()
{
    switch ((vga.gc[6] >> 2) & 3) {
    case 0: return {0xA0000, 0x20000};
    case 1: return {0xA0000, 0x10000};
    case 2: return {0xB0000, 0x8000};
    default: return {0xB8000, 0x8000};
    }
}

bool Chain4() { return (vga.seq[4] & 0x08) != 0; }
bool OddEven() { return (vga.seq[4] & 0x04) == 0; }

uint8_t ReadDacData()
{
    const uint8_t value = vga.dac[vga.dacReadIndex * 3 + vga.dacReadComponent];
    if (++vga.dacReadComponent == 3) {
        vga.dacReadComponent = 0;
        ++vga.dacReadIndex;   // wraps from 255 to 0 like the hardware
    }
    return value;
}

void WriteDacData(uint8_t value)
{
    vga.dac[vga.dacWriteIndex * 3 + vga.dacWriteComponent] = value & 0x3F;
    ++vga.changes;
    if (++vga.dacWriteComponent == 3) {
        vga.dacWriteComponent = 0;
        TraceDacEntry(vga.dacWriteIndex, &vga.dac[vga.dacWriteIndex * 3]);
        ++vga.dacWriteIndex;
    }
}

void WriteAttribute(uint8_t value)
{
    if (!vga.attrExpectData) {
        vga.attrIndex = value & 0x1F;
    } else if (vga.attrIndex < vga.attr.size()) {
        vga.attr[vga.attrIndex] = value;
        ++vga.changes;
    }
    vga.attrExpectData = !vga.attrExpectData;
}

}   // namespace

void OutB(uint16_t port, uint8_t value)
{
    switch (port) {
    case kPortAttribute: WriteAttribute(value); break;
    case kPortMiscWrite: vga.miscOutput = value; break;
    case kPortSequencer: vga.seqIndex = value; break;
    case kPortSequencer + 1:
        if (vga.seqIndex < vga.seq.size()) vga.seq[vga.seqIndex] = value;
        break;
    case kPortDacReadIndex:
        vga.dacReadIndex = value;
        vga.dacReadComponent = 0;
        vga.dacLastWasRead = true;
        break;
    case kPortDacWriteIndex:
        vga.dacWriteIndex = value;
        vga.dacWriteComponent = 0;
        vga.dacLastWasRead = false;
        break;
    case kPortDacData: WriteDacData(value); break;
    case kPortGraphics: vga.gcIndex = value; break;
    case kPortGraphics + 1:
        if (vga.gcIndex < vga.gc.size()) {
            vga.gc[vga.gcIndex] = value;
            ++vga.changes;
        }
        break;
    case kPortCrtc: vga.crtcIndex = value; break;
    case kPortCrtc + 1:
        if (vga.crtcIndex < vga.crtc.size()) {
            vga.crtc[vga.crtcIndex] = value;
            ++vga.changes;
        }
        break;
    default: break;   // nothing else is on this bus
    }
}

void OutW(uint16_t port, uint16_t value)
{
    OutB(port, static_cast<uint8_t>(value & 0xFF));
    OutB(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t InB(uint16_t port)
{
    switch (port) {
    case kPortAttribute: return vga.attrIndex;
    case kPortAttribute + 1: return vga.attrIndex < vga.attr.size() ? vga.attr[vga.attrIndex] : 0;
    case kPortMiscRead: return vga.miscOutput;
    case kPortSequencer: return vga.seqIndex;
    case kPortSequencer + 1: return vga.seqIndex < vga.seq.size() ? vga.seq[vga.seqIndex] : 0;
    case kPortDacReadIndex: return vga.dacLastWasRead ? 0x03 : 0x00;   // DAC state
    case kPortDacWriteIndex: return vga.dacWriteIndex;
    case kPortDacData: return ReadDacData();
    case kPortGraphics: return vga.gcIndex;
    case kPortGraphics + 1: return vga.gcIndex < vga.gc.size() ? vga.gc[vga.gcIndex] : 0;
    case kPortCrtc: return vga.crtcIndex;
    case kPortCrtc + 1: return vga.crtcIndex < vga.crtc.size() ? vga.crtc[vga.crtcIndex] : 0;
    case kPortInputStatus: {
        // Reading input status also resets the attribute controller's flip-flop.
        vga.attrExpectData = false;
        const int64_t now = CurrentHost().NowNs();
        const int64_t inFrame = now % kFrameNs;
        const int64_t line = inFrame / kLineNs;
        const int64_t inLine = inFrame % kLineNs;
        uint8_t status = 0;
        if (InVerticalRetrace(now)) status |= 0x08;
        // Display disabled: vertical blanking, and each line's horizontal
        // blanking (about the last fifth of a line).
        if (line >= 400 || inLine >= kLineNs * 4 / 5) status |= 0x01;
        return status;
    }
    default: return 0xFF;
    }
}

uint8_t VramRead(uint32_t linear)
{
    const Window w = MappedWindow();
    if (linear < w.base || linear >= w.base + w.size) return 0xFF;
    const uint32_t offset = (linear - w.base) & 0xFFFF;
    if (Chain4()) return vga.planes[offset & 3][offset & ~3u];
    if ((vga.gc[5] & 0x10) != 0 || OddEven()) {
        // Odd/even reads: bit 0 of the address picks plane 0 or 1 (2 or 3
        // when the read map select points at the upper pair).
        const uint32_t plane = (offset & 1) | (vga.gc[4] & 2);
        return vga.planes[plane][offset & ~1u];
    }
    return vga.planes[vga.gc[4] & 3][offset];
}

namespace {

// Stores `count` bytes at consecutive addresses from `linear`, byte i being
// byteAt(i), through the window and plane selection in force. The registers
// are read once for the whole run, and the part of the run outside the
// window is dropped, as each of its bytes would be.
// Notes a write to the bytes of planes 0 and 1 at offsets [first, first +
// count), wrapping at 64K: the words they belong to, stamped with the
// change count. Chain-4 stores land four bytes apart, below the offset.
void StampCells(uint32_t first, uint64_t count)
{
    const uint64_t stamp = vga.changes;
    if (count >= 0x10000) {
        vga.cellWrites.fill(stamp);
        vga.blockWrites.fill(stamp);
        return;
    }
    const uint32_t last = (first + static_cast<uint32_t>(count) - 1) & 0xFFFF;
    const auto fill = [stamp](uint32_t from, uint32_t to) {   // byte offsets, inclusive
        std::fill(vga.cellWrites.begin() + (from >> 1), vga.cellWrites.begin() + (to >> 1) + 1, stamp);
        for (uint32_t block = (from >> 1) / kCellWriteBlock; block <= (to >> 1) / kCellWriteBlock; ++block)
            vga.blockWrites[block] = stamp;
    };
    if (last >= first) {
        fill(first, last);
    } else {
        fill(first, 0xFFFF);
        fill(0, last);
    }
}

template <typename ByteAt> void StoreRun(uint32_t linear, size_t count, ByteAt byteAt)
{
    const Window w = MappedWindow();
    const uint64_t first = std::max<uint64_t>(linear, w.base);
    const uint64_t end = std::min<uint64_t>(uint64_t{linear} + count, uint64_t{w.base} + w.size);
    if (first >= end) return;
    vga.changes += end - first;
    // The registers are copied first: the stores below could alias them.
    const uint8_t mask = vga.seq[2];
    const uint32_t base = w.base;
    const size_t from = static_cast<size_t>(first - linear), to = static_cast<size_t>(end - linear);
    if ((mask & 0x03) != 0) {
        const uint32_t at = (static_cast<uint32_t>(first) - base) & 0xFFFF;
        StampCells(Chain4() ? at & ~3u : at, end - first + (Chain4() ? 3 : 0));
    }
    auto& planes = vga.planes;
    if (Chain4()) {
        for (size_t i = from; i < to; ++i) {
            const uint32_t offset = (linear + static_cast<uint32_t>(i) - base) & 0xFFFF;
            const uint32_t plane = offset & 3;
            if (mask & (1u << plane)) planes[plane][offset & ~3u] = byteAt(i);
        }
    } else if (OddEven() && (mask & 0x0C) == 0) {
        // Text memory: even addresses (characters) to plane 0, odd ones
        // (attributes) to plane 1, each at the address with bit 0 cleared.
        uint8_t* const toPlane[2] = {(mask & 1) ? planes[0].data() : nullptr, (mask & 2) ? planes[1].data() : nullptr};
        for (size_t i = from; i < to; ++i) {
            const uint32_t offset = (linear + static_cast<uint32_t>(i) - base) & 0xFFFF;
            if (uint8_t* plane = toPlane[offset & 1]) plane[offset & ~1u] = byteAt(i);
        }
    } else if (OddEven()) {
        // Even addresses to planes 0 and 2, odd ones to 1 and 3.
        for (size_t i = from; i < to; ++i) {
            const uint32_t offset = (linear + static_cast<uint32_t>(i) - base) & 0xFFFF;
            const uint32_t plane = offset & 1;
            const uint8_t value = byteAt(i);
            if (mask & (1u << plane)) planes[plane][offset & ~1u] = value;
            if (mask & (4u << plane)) planes[plane + 2][offset & ~1u] = value;
        }
    } else {
        for (size_t i = from; i < to; ++i) {
            const uint32_t offset = (linear + static_cast<uint32_t>(i) - base) & 0xFFFF;
            const uint8_t value = byteAt(i);
            for (uint32_t p = 0; p < 4; ++p) {
                if (mask & (1u << p)) planes[p][offset] = value;
            }
        }
    }
}

// Bytes 0, 2, 4, ... of `to` from `from`, or all of them `value`; the odd
// bytes between stay as they are. Eight at a time in a vector register
// where there is SSE2, four at a time in a 64-bit word on any other
// little-endian machine, the rest one by one.
constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FF;

void StoreEvenBytes(uint8_t* to, const uint8_t* from, size_t count)
{
    size_t k = 0;
#if defined(__SSE2__)
    const __m128i keepOdd = _mm_set1_epi16(static_cast<short>(0xFF00));
    for (; k + 8 <= count; k += 8) {
        const __m128i spread
            = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + k)), _mm_setzero_si128());
        auto* const at = reinterpret_cast<__m128i*>(to + 2 * k);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(at), keepOdd), spread));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; k + 4 <= count; k += 4) {
            uint32_t four;
            std::memcpy(&four, from + k, 4);
            uint64_t spread = four;
            spread = (spread | spread << 16) & 0x0000FFFF0000FFFF;
            spread = (spread | spread << 8) & kEvenBytes;
            uint64_t word;
            std::memcpy(&word, to + 2 * k, 8);
            word = (word & ~kEvenBytes) | spread;
            std::memcpy(to + 2 * k, &word, 8);
        }
    }
    for (; k < count; ++k) to[2 * k] = from[k];
}

void FillEvenBytes(uint8_t* to, uint8_t value, size_t count)
{
    size_t k = 0;
#if defined(__SSE2__)
    const __m128i keepOdd = _mm_set1_epi16(static_cast<short>(0xFF00));
    const __m128i spread = _mm_set1_epi16(static_cast<short>(value));
    for (; k + 8 <= count; k += 8) {
        auto* const at = reinterpret_cast<__m128i*>(to + 2 * k);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(at), keepOdd), spread));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        const uint64_t values = 0x0001000100010001 * value;
        for (; k + 4 <= count; k += 4) {
            uint64_t word;
            std::memcpy(&word, to + 2 * k, 8);
            word = (word & ~kEvenBytes) | values;
            std::memcpy(to + 2 * k, &word, 8);
        }
    }
    for (; k < count; ++k) to[2 * k] = value;
}

}   // namespace

void VramWrite(uint32_t linear, uint8_t value)
{
    StoreRun(linear, 1, [value](size_t) { return value; });
}

void VramWriteBlock(uint32_t linear, const uint8_t* data, size_t count)
{
    StoreRun(linear, count, [data](size_t i) { return data[i]; });
}

void VramWriteCells(uint32_t linear, const uint8_t* characters, size_t cells, uint8_t attribute)
{
    // Text memory as the BIOS sets it up: odd/even, both planes of characters
    // and attributes open, the run inside the window from an even address.
    // Each cell is then one byte in plane 0 and one in plane 1.
    const Window w = MappedWindow();
    const uint32_t offset = linear - w.base;
    if (linear >= w.base && (linear & 1) == 0 && !Chain4() && OddEven() && (vga.seq[2] & 0x0F) == 0x03
        && uint64_t{offset} + uint64_t{cells} * 2 <= std::min<uint32_t>(w.size, 0x10000)) {
        vga.changes += cells * 2;
        StampCells(offset & 0xFFFF, uint64_t{cells} * 2);
        StoreEvenBytes(vga.planes[0].data() + offset, characters, cells);
        FillEvenBytes(vga.planes[1].data() + offset, attribute, cells);
        return;
    }
    StoreRun(linear, cells * 2, [characters, attribute](size_t i) { return (i & 1) == 0 ? characters[i / 2] : attribute; });
}

void VramFillWords(uint32_t linear, uint16_t value, size_t words)
{
    const uint8_t low = static_cast<uint8_t>(value & 0xFF), high = static_cast<uint8_t>(value >> 8);
    StoreRun(linear, words * 2, [low, high](size_t i) { return (i & 1) == 0 ? low : high; });
}

bool InVerticalRetrace(int64_t ns)
{
    const int64_t inFrame = ns % kFrameNs;
    return inFrame >= kRetraceStartNs && inFrame < kRetraceEndNs;
}

int64_t NextRetraceStart(int64_t ns)
{
    const int64_t frameStart = ns - ns % kFrameNs;
    const int64_t start = frameStart + kRetraceStartNs;
    return start >= ns ? start : start + kFrameNs;
}

void WaitWhileRetrace()
{
    Host& host = CurrentHost();
    const int64_t now = host.NowNs();
    if (InVerticalRetrace(now)) {
        EndKeyHandOut();
        host.WaitUntil(now - now % kFrameNs + kRetraceEndNs);
    }
}

void WaitUntilRetrace()
{
    Host& host = CurrentHost();
    const int64_t now = host.NowNs();
    if (!InVerticalRetrace(now)) {
        EndKeyHandOut();
        host.WaitUntil(NextRetraceStart(now));
    }
}
