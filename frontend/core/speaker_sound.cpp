// speaker_sound.cpp - the headless recording of the speaker as a WAV file.
#include "frontend/core/speaker_sound.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "base/staged_file.h"

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;

// The sample at which time `ns` begins: the first sample taken at or after
// it. Whole seconds and the rest apart, so no time an int64_t holds overflows.
int64_t SampleAt(int64_t ns)
{
    return ns / kNsPerSecond * kWavRate + (ns % kNsPerSecond * kWavRate + kNsPerSecond - 1) / kNsPerSecond;
}

void PutLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

}   // namespace

bool WriteSpeakerWav(const std::string& path, int64_t endNs, const std::vector<SpeakerSpan>& spans, std::string& error)
{
    const int64_t samples = SampleAt(std::max<int64_t>(endNs, 0));
    if (samples > kMaxWavSamples) {
        error = "cannot write '" + path + "': the run is too long for a WAV file";
        return false;
    }
    const uint32_t dataBytes = static_cast<uint32_t>(samples * 2);

    std::string header = "RIFF";
    PutLe(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    PutLe(header, 16, 4);   // size of the format chunk
    PutLe(header, 1, 2);   // PCM
    PutLe(header, 1, 2);   // mono
    PutLe(header, kWavRate, 4);
    PutLe(header, kWavRate * 2, 4);   // bytes a second
    PutLe(header, 2, 2);   // bytes a sample
    PutLe(header, 16, 2);   // bits a sample
    header += "data";
    PutLe(header, dataBytes, 4);

    StagedFile file;
    int failure = StageFile(file, path + ".");
    if (failure == 0) failure = WriteFully(file.fd, header.data(), header.size());

    // Chunks of samples, each filled from the spans that reach into it.
    constexpr int64_t kChunk = 65536;
    std::vector<int16_t> chunk(kChunk);
    size_t span = 0;
    for (int64_t first = 0; failure == 0 && first < samples; first += kChunk) {
        const int64_t count = std::min(kChunk, samples - first);
        std::fill(chunk.begin(), chunk.end(), int16_t{0});
        while (span < spans.size() && SampleAt(spans[span].offNs) <= first) ++span;
        for (size_t s = span; s < spans.size(); ++s) {
            const int64_t on = std::max(SampleAt(spans[s].onNs), first);
            const int64_t off = std::min(SampleAt(spans[s].offNs), first + count);
            if (on >= first + count) break;
            for (int64_t n = on; n < off; ++n) {
                chunk[static_cast<size_t>(n - first)] = static_cast<int16_t>(BellWaveSign(n, kWavRate) * kWavAmplitude);
            }
        }
        failure = WriteFully(file.fd, chunk.data(), static_cast<size_t>(count) * 2);
    }
    // On the disk before it takes the name, so an earlier file is never
    // replaced by an empty one.
    if (failure == 0 && ::fsync(file.fd) != 0) failure = errno;
    if (failure == 0) failure = PlaceStagedFile(file, path);
    if (failure == 0 && ::close(std::exchange(file.fd, -1)) != 0 && errno != EINTR) failure = errno;
    DiscardStagedFile(file);
    if (failure == 0) return true;
    error = "cannot write '" + path + "': " + std::strerror(failure);
    return false;
}
