// The PC speaker's front-end side: when the terminal rings, and what the
// window's audio device plays (SDL's disk driver writes the samples to a file).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "frontend/core/speaker_sound.h"
#include "tests/support/process.h"
#if defined(VOX1_WINDOW)
#include "tests/frontend/window_module.h"
#endif

namespace {

constexpr int64_t kMs = 1'000'000;

// A ring for each span that starts, unless one rang less than a bell's time ago.
TEST(SpeakerRinger, RingsWhenTheSpeakerStartsNeverTwiceWithinABell)
{
    struct Step {
        size_t spans;
        int64_t ms;
        bool rings;
    };
    const Step steps[] = {
        {0, 0, false},   // silence
        {1, 10, true},   // the speaker starts
        {1, 50, false},   // the same sound goes on
        {2, 60, false},   // a new sound 50 ms after the ring: too soon
        {3, 110, true},   // a bell's time after the ring
        {4, 209, false}, {4, 400, false},   // nothing new since
        {9, 400, true},   // several spans since the last look: one ring
    };
    SpeakerRinger ringer;
    for (const Step& step : steps) {
        EXPECT_EQ(ringer.RingNow(step.spans, step.ms * kMs), step.rings) << "at " << step.ms << " ms";
    }
}

#if defined(VOX1_WINDOW)
// Plays through SDL's disk audio driver into `file` while the speaker of a
// window (on SDL's offscreen driver) is told to sound for `soundMs`, then
// silence for a while.
std::string Played(const std::filesystem::path& file, bool mute, int soundMs)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    {
        TestWindow window(320, 200, WindowScreen::Presentation::Surface, false, mute);
        EXPECT_TRUE(window.Open()) << window.Error();
        Module().sound(0);
        Module().sound(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(soundMs));
        Module().sound(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    return ReadFile(file);
}

bool AllZero(const std::string& bytes) { return bytes.find_first_not_of('\0') == std::string::npos; }

TEST(WindowSpeaker, PlaysTheToneOnlyWhenNotMutedAndOpensNoDeviceUntilItSounds)
{
    const auto dir = std::filesystem::temp_directory_path() / ("vox1-audio-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    const std::string loud = Played(dir / "loud.raw", false, 300);
    EXPECT_GT(loud.size(), 1000u);
    EXPECT_FALSE(AllZero(loud));
    // The ramp: the first sample is near silence, the tone then full.
    const auto sample
        = [&](size_t n) { return std::abs(int{static_cast<int16_t>((loud[2 * n] & 0xFF) | loud[2 * n + 1] << 8)}); };
    EXPECT_LT(sample(0), 500);
    int loudest = 0;
    for (size_t n = 0; n < loud.size() / 2; ++n) loudest = std::max(loudest, sample(n));
    EXPECT_GT(loudest, 4000);

    const std::string muted = Played(dir / "muted.raw", true, 300);
    EXPECT_TRUE(AllZero(muted));   // no device opened: no file, or silence

    // Never sounding opens no device either.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "silent.raw").c_str(), 1);
    {
        TestWindow window(320, 200, WindowScreen::Presentation::Surface);
        EXPECT_TRUE(window.Open()) << window.Error();
        Module().sound(0);
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    EXPECT_FALSE(std::filesystem::exists(dir / "silent.raw"));
    std::filesystem::remove_all(dir);
}
#endif

}   // namespace
