// trace.cpp - the PC's events handed to the listener: DAC writes gathered
// into runs, font loads at one moment into the glyphs they changed.
#include "platform/trace.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/adapter.h"
#include "platform/host.h"

namespace {

TraceListener* listener = nullptr;

// What is gathered and not yet reported: a DAC run or font loads. Only one
// at a time, so the events keep their order.
enum class Pending { None, Dac, Font };
Pending pending = Pending::None;
int64_t pendingNs = 0;

// The DAC run: its first and last entry, the last one's colour and the
// brightest component written.
uint8_t dacFirst = 0, dacLast = 0, dacPeak = 0;
std::array<uint8_t, 3> dacRgb{};

// Plane 2's glyph slots as they were before the first load of the moment.
std::array<uint8_t, 256 * 32> fontBefore{};

void Flush()
{
    if (pending == Pending::None) return;
    char line[48];
    if (pending == Pending::Dac && dacFirst == dacLast) {
        std::snprintf(line, sizeof line, "dac %02x %02x%02x%02x", dacFirst, dacRgb[0], dacRgb[1], dacRgb[2]);
    } else if (pending == Pending::Dac) {
        std::snprintf(line, sizeof line, "dac %02x-%02x peak %02x", dacFirst, dacLast, dacPeak);
    } else {
        int changed = 0;
        for (size_t slot = 0; slot < 256; ++slot) {
            changed += std::memcmp(fontBefore.data() + slot * 32, vga.planes[2].data() + slot * 32, 32) != 0;
        }
        std::snprintf(line, sizeof line, "font %d", changed);
    }
    pending = Pending::None;
    listener->Event(pendingNs, line);
}

}   // namespace

void SetTraceListener(TraceListener* newListener)
{
    listener = newListener;
    pending = Pending::None;
}

TraceListener* CurrentTraceListener() { return listener; }
bool Tracing() { return listener != nullptr; }

void TraceEnd()
{
    if (listener != nullptr) Flush();
}

void TraceEvent(std::string_view text)
{
    if (listener == nullptr) return;
    Flush();
    listener->Event(CurrentHost().NowNs(), text);
}

void TraceDacEntry(uint8_t entry, const uint8_t* rgb)
{
    if (listener == nullptr) return;
    const int64_t now = CurrentHost().NowNs();
    // A run goes on with the next entry at the same moment; 255 to 0, a
    // new moment or another event start another.
    if (pending != Pending::Dac || entry != dacLast + 1 || now != pendingNs) {
        Flush();
        pending = Pending::Dac;
        pendingNs = now;
        dacFirst = entry;
        dacPeak = 0;
    }
    dacLast = entry;
    std::memcpy(dacRgb.data(), rgb, 3);
    dacPeak = std::max({dacPeak, rgb[0], rgb[1], rgb[2]});
}

void TraceFontBegin()
{
    if (listener == nullptr) return;
    const int64_t now = CurrentHost().NowNs();
    if (pending == Pending::Font && now == pendingNs) return;
    Flush();
    std::memcpy(fontBefore.data(), vga.planes[2].data(), fontBefore.size());
    pending = Pending::Font;
    pendingNs = now;
}
