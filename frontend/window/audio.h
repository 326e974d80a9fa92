// audio.h - the PC's speaker through SDL's audio, for the window.
//
// The window's host tells the speaker at every wake-up whether the PC's
// speaker sounds; the audio device plays the bell's square wave meanwhile,
// with a few milliseconds of ramp at each edge so switching it on and off
// does not click. The device is opened with the first sound, so a run that
// never beeps opens none, and a device that is missing or fails to open
// means no sound, said only where the reader asked for sound (Ready).
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <string>

class WindowSpeaker {
public:
    explicit WindowSpeaker(bool mute) : mute_(mute) { }
    ~WindowSpeaker();
    WindowSpeaker(const WindowSpeaker&) = delete;
    WindowSpeaker& operator=(const WindowSpeaker&) = delete;

    // Called by the host at every wake-up with whether the speaker sounds now.
    void Update(bool sounding);
    // Opens the device now if it is not open: empty when there is sound or
    // the speaker is muted, else why there is none.
    std::string Ready();

private:
    static void Fill(void* self, Uint8* stream, int bytes);
    bool Open();

    bool mute_;
    bool failed_ = false;
    std::string why_;   // why the device did not open
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    std::atomic<bool> sounding_{false};
    // Owned by the audio thread once the device runs.
    int64_t sample_ = 0;
    float level_ = 0.0F;
};
