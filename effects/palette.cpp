// palette.cpp - ranges of the DAC palette, the black-out and the fade-in.
//
// The DAC takes an index on 3C8h (writes) or 3C7h (reads) and then moves
// three bytes per entry through 3C9h: red, green, blue, 6 bits each. After
// every third byte it steps to the next entry by itself, so a range needs its
// index written only once. Changing the DAC while the beam draws can show as
// a flicker band, which is why range writes wait for a vertical retrace.
#include "effects/palette.h"

#include <algorithm>
#include <cstddef>

#include "platform/adapter.h"

Palette PicturePalette{};

namespace {

// Entries past 255 do not exist: a range ends at the last entry at most, so
// no caller can make a loop below read or write outside the 768-byte buffer.
// A range with first > last then has no bytes at all.
constexpr uint16_t kLastEntry = 255;

size_t RangeEnd(uint16_t last) { return (std::min(last, kLastEntry) + 1U) * 3U; }

}   // namespace

void SetPaletteRange(const Palette& pal, uint16_t first, uint16_t last)
{
    // Only waits for a retrace to be under way: one that has already begun
    // is good enough, so several writes can land in the same retrace.
    WaitUntilRetrace();
    OutB(kPortDacWriteIndex, static_cast<uint8_t>(first));
    for (size_t i = first * 3U; i < RangeEnd(last); ++i) OutB(kPortDacData, pal[i]);
}

void GetPaletteRange(Palette& pal, uint16_t first, uint16_t last)
{
    OutB(kPortDacReadIndex, static_cast<uint8_t>(first));
    for (size_t i = first * 3U; i < RangeEnd(last); ++i) pal[i] = InB(kPortDacData);
}

void BlackOutRange(uint16_t first, uint16_t last)
{
    const Palette black{};
    SetPaletteRange(black, first, last);
}

void FadeInRange(const Palette& target, uint8_t first, uint8_t last, uint8_t steps, FadeStepHook hook)
{
    // The hook may change the caller's palette (or anything else) between
    // passes; the fade works from what the target was on entry.
    const Palette goal = target;
    Palette working{};

    for (unsigned step = 0; step <= steps; ++step) {
        for (size_t i = first * 3U; i < (last + 1U) * 3U; ++i) {
            working[i] = static_cast<uint8_t>(goal[i] * step / steps);
        }
        SetPaletteRange(working, first, last);
        if (hook != nullptr) hook();
    }
}

void SetWholePalette()
{
    // The index is written again before every entry, so each entry stands
    // on its own. One write of all 256 colours, with no retrace wait.
    for (unsigned entry = 0; entry <= kLastEntry; ++entry) {
        OutB(kPortDacWriteIndex, static_cast<uint8_t>(entry));
        OutB(kPortDacData, PicturePalette[entry * 3]);
        OutB(kPortDacData, PicturePalette[entry * 3 + 1]);
        OutB(kPortDacData, PicturePalette[entry * 3 + 2]);
    }
}
