// speaker_sound.h - the speaker's tone as samples, for the front ends that
// play it (the window's audio device) or record it (the headless WAV file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/speaker.h"

// Sample n of the bell's square wave at `rate` samples a second: +1 for the
// first half of each period, -1 for the second.
inline int BellWaveSign(int64_t n, int rate) { return (n * 2 * kBellHz / rate) % 2 == 0 ? 1 : -1; }

// For a front end that can only ring a bell (the terminal): one ring each
// time the speaker starts to sound, never two within one bell's time, so a
// long buzz is one ring and a burst of bells no flood.
class SpeakerRinger {
public:
    // Called at every wake-up with the number of spans the speaker has had so
    // far; true when the front end should ring now.
    bool RingNow(size_t spans, int64_t nowNs)
    {
        if (spans == spansSeen_) return false;
        spansSeen_ = spans;
        if (rang_ && nowNs - lastRingNs_ < int64_t{kBellMs} * 1'000'000) return false;
        rang_ = true;
        lastRingNs_ = nowNs;
        return true;
    }

private:
    size_t spansSeen_ = 0;
    bool rang_ = false;
    int64_t lastRingNs_ = 0;
};

// The rate and loudness of the headless recording.
inline constexpr int kWavRate = 22050;
inline constexpr int16_t kWavAmplitude = 8000;
// The longest run a WAV file can hold: its sizes are 32-bit, so at most
// 2,147,483,629 samples of two bytes (about 27 hours).
inline constexpr int64_t kMaxWavSamples = (0xFFFF'FFFFLL - 36) / 2;
inline constexpr int64_t kMaxWavMs = kMaxWavSamples * 1000 / kWavRate;

// Writes what the speaker played from power-on to `endNs` as a 16-bit mono
// WAV file: the square wave wherever a span of `spans` sounds, silence
// (zero samples) elsewhere. The file is staged (base/staged_file.h):
// written under no name, or a temporary one beside `path`, and put in place
// complete, so a failure leaves no half file and an earlier file whole.
// False with the reason in `error`.
bool WriteSpeakerWav(const std::string& path, int64_t endNs, const std::vector<SpeakerSpan>& spans, std::string& error);
