// speaker.h - the PC speaker, as the console's bell sounds it.
//
// On a PC the bell byte made the BIOS program timer channel 2 for a tone of
// a few hundred hertz, open the speaker gate at port 61h, wait a tenth of a
// second and close the gate again. This PC sounds the same tone for the same
// time but never waits: the gate stays open until kBellMs after the latest
// bell, so a run of bells (the picture copy sends every byte of the picture
// through the console, about four hundred of them 07h) is one long buzz and
// every screen keeps its timing.
//
// The speaker keeps, on the host's clock, when it went on and off; front ends
// turn that into sound (the window's audio device, the terminal's bell, the
// headless WAV file).
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kBellMs = 100;   // how long one bell sounds
inline constexpr int kBellHz = 800;   // the tone of the bell

// One stretch of sound: on at onNs, off at offNs (host clock).
struct SpeakerSpan {
    int64_t onNs = 0;
    int64_t offNs = 0;
};

// Called by the console for every byte 7 it is given: the speaker sounds from
// now until kBellMs from now (or goes on sounding until then).
void SpeakerBell();

// How many bell bytes the console has received since power-on.
uint64_t SpeakerBells();

// Whether the speaker sounds at `nowNs`. Front ends call it at every wake-up.
bool SpeakerSounding(int64_t nowNs);

// Every stretch of sound since power-on, oldest first; the last one may still
// be going on. Bells that overlap make one span. The headless WAV writer
// reads them at the end of a run.
const std::vector<SpeakerSpan>& SpeakerSpans();

// Silence and no bells, for PowerOn.
void ResetSpeaker();
