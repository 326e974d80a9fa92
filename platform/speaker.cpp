// speaker.cpp - the bell's tone, kept as spans of sound on the host's clock.
#include "platform/speaker.h"

#include "platform/host.h"
#include "platform/trace.h"

namespace {

constexpr int64_t kBellNs = int64_t{kBellMs} * 1'000'000;

uint64_t bells = 0;
std::vector<SpeakerSpan> spans;

}   // namespace

void SpeakerBell()
{
    const int64_t now = CurrentHost().NowNs();
    ++bells;
    TraceEvent("bell");
    if (!spans.empty() && spans.back().offNs >= now) {
        spans.back().offNs = now + kBellNs;   // still sounding: sound on for longer
    } else {
        spans.push_back({now, now + kBellNs});
    }
}

uint64_t SpeakerBells() { return bells; }

bool SpeakerSounding(int64_t nowNs) { return !spans.empty() && spans.back().onNs <= nowNs && nowNs < spans.back().offNs; }

const std::vector<SpeakerSpan>& SpeakerSpans() { return spans; }

void ResetSpeaker()
{
    bells = 0;
    spans.clear();
}
