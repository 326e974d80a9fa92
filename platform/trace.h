// trace.h - the PC's events, one line each, for a front end that listens.
//
// The headless front end installs a listener for --trace; no other front
// end does, and with none installed every call below is one test of a
// pointer. Events, as the listener receives them (numbers in hex):
//   mode 03                  a BIOS mode set (INT 10h AH=00h), the mode set
//   dac 00-ff peak 3f        a run of DAC entries written whole through
//                            3C9h at one moment, one after another (an index
//                            written again between them does not matter),
//                            and the brightest component written
//   dac 07 151515            a run of one entry, and its red, green and blue
//   font 18                  the glyphs changed by the font loads into plane
//                            2 at one moment (the BIOS's or the program's)
//   cursor 20 20             the cursor shape set (INT 10h AH=01h): start, end
//   key 00 48                a key read from the BIOS buffer: character, scan
//   bell                     a bell byte given to the console
//   file td.bmp              a file the program wrote has taken its name
// Retrace waits and plain memory writes are not events: there are far too
// many of them, and the screen's records show what they did.
#pragma once

#include <cstdint>
#include <string_view>

class TraceListener {
public:
    virtual ~TraceListener() = default;
    // One event at `nowNs` on the host's clock, without a line end.
    virtual void Event(int64_t nowNs, std::string_view text) = 0;
};

// Installs the listener (nullptr: none). Called by the headless front end
// around a run; PowerOn forgets a DAC run not yet reported.
void SetTraceListener(TraceListener* listener);
TraceListener* CurrentTraceListener();
bool Tracing();

// Reports one event, after the DAC run under way if there is one. Called
// by the BIOS, the keyboard, the console's bell and the file layer.
void TraceEvent(std::string_view text);

// Reports what is gathered now: the mode set calls it when it is done, so
// its DAC and font are its own; the headless front end at a run's end.
void TraceEnd();

// The adapter's DAC writes: entry `entry` has just been written whole.
void TraceDacEntry(uint8_t entry, const uint8_t* rgb);

// A font load: called by BeginFontAccess before glyphs are written into
// plane 2; the next event, or a load at another moment, reports the glyphs
// the loads of this moment changed.
void TraceFontBegin();
