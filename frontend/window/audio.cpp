// audio.cpp - the bell's square wave on SDL's audio device.
#include "frontend/window/audio.h"

#include <dlfcn.h>

#include <algorithm>

#include "frontend/core/speaker_sound.h"

namespace {

constexpr float kAmplitude = 6000.0F;
constexpr float kRampSeconds = 0.004F;   // from silence to full and back

// ALSA's library reports every step of a failed open on standard error
// itself (nine lines where there is no sound card), whatever SDL makes of
// it; SDL loads it at run time, so it is loaded first here and told to keep
// quiet. Without a card the window is simply silent.
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) { }

void SilenceAlsa()
{
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);   // kept for SDL's use
    if (alsa == nullptr) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(QuietAlsa);
}

// SDL's own words for the failure, as a clause.
std::string Reason()
{
    std::string why = SDL_GetError();
    while (!why.empty() && (why.back() == '.' || why.back() == '\n' || why.back() == ' ')) why.pop_back();
    return why.empty() ? "the sound device did not open" : why;
}

}   // namespace

WindowSpeaker::~WindowSpeaker()
{
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void WindowSpeaker::Update(bool sounding)
{
    if (mute_ || failed_) return;
    if (sounding && device_ == 0 && !Open()) return;
    sounding_.store(sounding, std::memory_order_relaxed);
}

std::string WindowSpeaker::Ready()
{
    if (mute_ || device_ != 0) return {};
    if (!failed_) Open();
    return why_;
}

bool WindowSpeaker::Open()
{
    SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why_ = Reason();
        failed_ = true;
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &WindowSpeaker::Fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        why_ = Reason();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        failed_ = true;
        return false;
    }
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void WindowSpeaker::Fill(void* self, Uint8* stream, int bytes)
{
    auto& speaker = *static_cast<WindowSpeaker*>(self);
    auto* out = reinterpret_cast<int16_t*>(stream);
    const float target = speaker.sounding_.load(std::memory_order_relaxed) ? 1.0F : 0.0F;
    const float step = 1.0F / (kRampSeconds * static_cast<float>(speaker.rate_));
    for (int i = 0; i < bytes / 2; ++i) {
        speaker.level_
            = target > speaker.level_ ? std::min(target, speaker.level_ + step) : std::max(target, speaker.level_ - step);
        const int sign = BellWaveSign(speaker.sample_++, speaker.rate_);
        out[i] = static_cast<int16_t>(static_cast<float>(sign) * speaker.level_ * kAmplitude);
    }
}
