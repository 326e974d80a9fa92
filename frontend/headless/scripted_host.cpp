// scripted_host.cpp - the virtual clock and the script's keys.
#include "frontend/headless/scripted_host.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/exit_status.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {

// Runs a program on a clock that moves only inside AdvanceTo, and feeds it script tokens from
// there and from the key calls. Feed is the one place that takes keys and waits; a snap stops it
// until TryRecordSnap finds the keyboard buffer empty. All of them share index_, the next token,
// and baseNs_, the time from which that token's waits count.
constexpr int64_t kNsPerMs = 1'000'000;
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

}   // namespace

ScriptedHost::ScriptedHost(std::vector<ScriptToken> tokens, std::vector<int64_t> snapAtMs)
    : tokens_(std::move(tokens)), snapAt_(std::move(snapAtMs))
{
    // nextSnapAt_ only moves forward through this list, so the times must ascend.
    std::sort(snapAt_.begin(), snapAt_.end());
}

void ScriptedHost::WaitUntil(int64_t deadlineNs)
{
    if (onPause) onPause(deadlineNs - nowNs_);
    RecordDueSnapAt();
    AdvanceTo(deadlineNs);
}

void ScriptedHost::DuringOutput()
{
    if (onOutput) onOutput();
}

void ScriptedHost::WaitForKey()
{
    for (;;) {
        Feed();
        if (KeyThere()) break;
        if (TryRecordSnap()) continue;
        const int64_t next = NextTokenNs();
        // EndScript throws, so AdvanceTo is not given kNever here.
        if (next == kNever) EndScript();
        AdvanceTo(next);
    }
}

void ScriptedHost::KeyLook()
{
    RecordDueSnapAt();
    Feed();
}

void ScriptedHost::KeyIdle()
{
    if (!TryRecordSnap() && index_ == tokens_.size()) EndScript();
}

void ScriptedHost::EndScript()
{
    scriptEnded = true;
    throw ProgramExit{kScriptEndStatus};
}

bool ScriptedHost::KeyThere() { return BiosKeyAvailable() || BreakPending(); }

void ScriptedHost::Record(const char* why)
{
    if (onRecord) onRecord(why);
}

// Takes every token whose time has come, in order, until a snap, a full
// keyboard buffer or a token still in the future.
bool ScriptedHost::Feed()
{
    bool progress = false;
    while (index_ < tokens_.size()) {
        const ScriptToken& token = tokens_[index_];
        if (token.kind == ScriptToken::Wait) {
            // A wait is consumed at once and just moves baseNs_ on, so waits at the end of a
            // script add no time to the run.
            baseNs_ += token.waitMs * kNsPerMs;
            ++index_;
            continue;
        }
        if (baseNs_ > nowNs_) break;
        if (token.kind == ScriptToken::Snap) {
            snapPending_ = true;
            break;
        }
        if (token.kind == ScriptToken::Key && !PushKey(token.key)) break;
        if (token.kind == ScriptToken::Break) PressCtrlBreak();
        // A token taken late moves the base up: a key due at 0 ms but taken at 500 ms makes a
        // following wait:100 end at 600 ms.
        baseNs_ = std::max(baseNs_, nowNs_);
        ++index_;
        progress = true;
    }
    return progress;
}

bool ScriptedHost::TryRecordSnap()
{
    if (!snapPending_ || BiosKeyAvailable()) return false;
    Record("snap");
    // Cleared before Feed, which sets it again if another snap comes next.
    snapPending_ = false;
    ++index_;
    baseNs_ = nowNs_;
    Feed();
    return true;
}

// When the next token takes effect, counting the waits before it.
int64_t ScriptedHost::NextTokenNs() const
{
    int64_t at = baseNs_;
    for (size_t i = index_; i < tokens_.size(); ++i) {
        if (tokens_[i].kind != ScriptToken::Wait) return std::max(at, nowNs_);
        at += tokens_[i].waitMs * kNsPerMs;
    }
    return kNever;
}

void ScriptedHost::RecordDueSnapAt()
{
    while (nextSnapAt_ < snapAt_.size() && snapAt_[nextSnapAt_] * kNsPerMs <= nowNs_) {
        Record("time");
        ++nextSnapAt_;
    }
}

// Moves the clock to `deadline`, letting timed tokens take effect and
// snapshots at fixed times be recorded on the way.
void ScriptedHost::AdvanceTo(int64_t deadline)
{
    for (;;) {
        const int64_t snapAt = nextSnapAt_ < snapAt_.size() ? snapAt_[nextSnapAt_] * kNsPerMs : kNever;
        // Feed could take nothing in these two states, and its false would end the loop before
        // later fixed-time snapshots were recorded.
        const int64_t token = (snapPending_ || KeysBuffered() == kKeyBufferSize) ? kNever : NextTokenNs();
        const int64_t event = std::min(snapAt, token);
        if (event > deadline) break;
        nowNs_ = std::max(nowNs_, event);
        // On a tie the snapshot comes first, so it shows the screen before the key.
        if (event == snapAt) {
            Record("time");
            ++nextSnapAt_;
        } else if (!Feed()) {
            break;
        }
    }
    nowNs_ = std::max(nowNs_, deadline);
}
