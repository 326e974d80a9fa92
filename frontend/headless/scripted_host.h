// scripted_host.h - the host of a headless run: a virtual clock, and the
// keys of a script typed as their time comes.
//
// Every wait returns at once with the clock moved to its deadline, so a run
// of minutes takes milliseconds and is the same on every machine. The
// tokens of the script take effect in order: keys go into the keyboard
// buffer at the look or the wait that reaches their time, "wait:MS" moves
// the time of the next token on, and "snap" is recorded once the program
// has read every earlier key and idles for the next one. The console tells
// the host when the program idles (KeyIdle); a script used up by then ends
// the run with kScriptEndStatus.
//
// Tests drive a program with this host too: onPause and onOutput let them
// look at the machine at each wait and output, and a subclass may hand out
// keys of its own at KeyIdle and WaitForKey.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "frontend/headless/script.h"
#include "platform/host.h"

class ScriptedHost : public Host {
public:
    explicit ScriptedHost(std::vector<ScriptToken> tokens = {}, std::vector<int64_t> snapAtMs = {});

    int64_t NowNs() override { return nowNs_; }
    void WaitUntil(int64_t deadlineNs) override;
    void WaitForKey() override;
    void KeyLook() override;
    void KeyIdle() override;
    void DuringOutput() override;

    // A snapshot is due: "snap" (the script's) or "time" (a --snap-at time).
    std::function<void(const char* why)> onRecord;
    std::function<void(int64_t waitNs)> onPause;   // at each wait on the clock, before it moves on
    std::function<void()> onOutput;   // at every console output call

    bool scriptEnded = false;   // the run ended because the script ran out
    // The latest virtual time the run may reach (a WAV file's length): a
    // wait or a key that would go past it ends the run there, with
    // kExitOutputFailed and `tooLong` set, before anything is written.
    int64_t endByNs = INT64_MAX;
    bool tooLong = false;

protected:
    // Ends the run as a script that has run out does.
    [[noreturn]] void EndScript();
    // What the program's next look would find: a key, or a Ctrl+Break on its way.
    static bool KeyThere();

private:
    bool Feed();
    bool TryRecordSnap();
    int64_t NextTokenNs() const;
    void RecordDueSnapAt();
    void AdvanceTo(int64_t deadline);
    void Record(const char* why);

    std::vector<ScriptToken> tokens_;
    std::vector<int64_t> snapAt_;
    size_t index_ = 0;
    size_t nextSnapAt_ = 0;
    int64_t nowNs_ = 0;
    int64_t baseNs_ = 0;
    bool snapPending_ = false;
};
