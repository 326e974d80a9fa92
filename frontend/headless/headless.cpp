// headless.cpp - a headless run: the script read, the outputs checked, the
// program run on the scripted host and what it recorded written out.
#include "frontend/headless/headless.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "frontend/core/end_signals.h"
#include "frontend/core/render.h"
#include "frontend/core/speaker_sound.h"
#include "frontend/headless/outputs.h"
#include "frontend/headless/scripted_host.h"
#include "platform/speaker.h"
#include "platform/trace.h"

namespace {

// The trace's listener: each event as a line after its time, to the trace
// file and, for in-process callers, kept.
class TraceLines : public TraceListener {
public:
    TraceLines(DumpWriter* file, std::vector<std::string>* kept) : file_(file), kept_(kept) { }

    void Event(int64_t nowNs, std::string_view text) override
    {
        char time[32];
        std::snprintf(time, sizeof time, "%.3f ", static_cast<double>(nowNs) / 1e6);
        std::string line = time;
        line += text;
        if (file_ != nullptr) file_->Write(line);
        if (kept_ != nullptr) kept_->push_back(std::move(line));
    }

private:
    DumpWriter* file_;
    std::vector<std::string>* kept_;
};

// What a run records: each record as a dump line, a screenshot and, for
// in-process callers, kept.
class Recorder {
public:
    Recorder(const HeadlessOptions& options, DumpWriter* dump) : options_(options), dump_(dump) { }

    void Record(const std::string& why, int64_t nowNs, int exitCode = 0)
    {
        TraceEvent("record " + why);
        Snapshot s = Capture(why, nowNs);
        s.exitCode = exitCode;
        s.seq = ++count_;
        if (dump_ != nullptr) dump_->Write(SnapshotJson(s));
        if (!options_.screenshotDir.empty()) {
            Image image;
            RenderScreen(image, nowNs / kFrameNs);
            char name[32];
            std::snprintf(name, sizeof name, "/%04d.png", s.seq);
            std::string error;
            if (!WriteScreenshot(options_.screenshotDir + name, image, error) && screenshotFailures++ == 0) {
                screenshotError = error;
            }
        }
        if (options_.keepRecords) records.push_back(std::move(s));
    }

    std::vector<Snapshot> records;
    std::string screenshotError;   // the first failure
    int screenshotFailures = 0;

private:
    const HeadlessOptions& options_;
    DumpWriter* dump_;
    int count_ = 0;
};

}   // namespace

HeadlessResult RunHeadless(const HeadlessOptions& options, ProgramFn program)
{
    HeadlessResult result;
    const auto refuse = [&](const std::string& error) {
        result.error = error;
        result.exitStatus = kExitUsage;
        result.refused = true;
        return result;
    };
    std::vector<ScriptToken> tokens;
    {
        std::istringstream in(options.script);
        if (!ParseScriptStream(in, tokens, result.error)) return refuse(result.error);
    }
    if (!options.keysFile.empty()) {
        std::ifstream in(options.keysFile, std::ios::binary);
        // A folder opens as a stream that reads nothing: say so instead of
        // running an empty script.
        struct stat st { };
        if (!in || (::stat(options.keysFile.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
            return refuse("cannot read the key script file " + Quoted(options.keysFile));
        }
        if (!ParseScriptStream(in, tokens, result.error)) return refuse(result.error);
    }
    // A WAV file holds at most 4 GiB of samples: a script whose waits alone
    // go past that is refused now rather than after the run.
    if (!options.wavPath.empty() && ScriptWaitMs(tokens) > kMaxWavMs) {
        return refuse("the waits of the key script are longer than a WAV file can hold (" + std::to_string(kMaxWavMs) + " ms)");
    }
    if (std::string error = CheckOutputs(options); !error.empty()) return refuse(error);
    // Last, once everything else is known to be right: the dump, which
    // leaves the file that is there alone until the run is over.
    DumpWriter dump;
    if (!options.dumpPath.empty() && !dump.Open(options.dumpPath, result.error)) return refuse(result.error);
    DumpWriter traceFile("the trace file");
    const bool tracing = !options.tracePath.empty() || options.keepTrace;
    if (!options.tracePath.empty()
        && !traceFile.Open(options.tracePath == "-" ? "/dev/stdout" : options.tracePath, result.error)) {
        return refuse(result.error);
    }
    TraceLines traceLines(options.tracePath.empty() ? nullptr : &traceFile, options.keepTrace ? &result.trace : nullptr);
    if (tracing) SetTraceListener(&traceLines);

    Recorder recorder(options, options.dumpPath.empty() ? nullptr : &dump);
    ScriptedHost host(std::move(tokens), options.snapAtMs);
    host.onRecord = [&](const char* why) { recorder.Record(why, host.NowNs()); };
    // The program's own pauses count too, and they are known only as they
    // come: a run that goes past what the WAV file can hold ends there, and
    // neither the WAV file nor the dump is written.
    if (!options.wavPath.empty()) host.endByNs = kMaxWavNs;
    const ProgramExit end = RunOnHost(host, program);
    if (host.tooLong) {
        result.exitStatus = kExitOutputFailed;
        result.stdoutText = end.message;
        result.stderrText = end.errorText;
        result.error = "the run went on past the " + std::to_string(kMaxWavMs)
            + " virtual ms a WAV file can hold; it was stopped there, and neither the WAV file nor the dump file is written";
        return result;
    }
    // RunOnHost has put the default host back; the last record reads the
    // machine as the program left it.
    SetHost(&host);
    recorder.Record(host.scriptEnded ? "end" : "exit", host.NowNs(), end.code);
    TraceEnd();
    SetTraceListener(nullptr);
    SetHost(nullptr);
    result.exitStatus = host.scriptEnded ? kScriptEndStatus : end.code;
    result.stdoutText = end.message;
    result.stderrText = end.errorText;
    result.records = std::move(recorder.records);

    std::vector<std::string> failures;
    std::string dumpError;
    if (!options.dumpPath.empty() && !dump.Finish(dumpError)) failures.push_back(dumpError);
    std::string traceError;
    if (!options.tracePath.empty() && !traceFile.Finish(traceError)) failures.push_back(traceError);
    if (recorder.screenshotFailures > 0) {
        std::string more;
        if (recorder.screenshotFailures > 1) {
            more = " (and " + std::to_string(recorder.screenshotFailures - 1) + " more screenshots)";
        }
        failures.push_back(recorder.screenshotError + more);
    }
    std::string wavError;
    if (!options.wavPath.empty() && !WriteSpeakerWav(options.wavPath, host.NowNs(), SpeakerSpans(), wavError)) {
        failures.push_back(wavError);
    }
    if (!failures.empty()) {
        result.error = failures[0];
        for (size_t i = 1; i < failures.size(); ++i) result.error += "; " + failures[i];
        result.exitStatus = kExitOutputFailed;
    }
    return result;
}

namespace {

// The end signals for the length of one run: each ends the process at once
// with 128+n. Nothing staged is placed: nameless files vanish with the
// process and named temporaries are removed, so the outputs are as they
// were before the run.
struct EndOnSignals {
    EndOnSignals() { CatchEndSignalsAtOnce(); }
    ~EndOnSignals() { ReleaseEndSignals(); }
    EndOnSignals(const EndOnSignals&) = delete;
    EndOnSignals& operator=(const EndOnSignals&) = delete;
};

}   // namespace

int RunHeadlessProgram(const HeadlessOptions& options, ProgramFn program)
{
    const EndOnSignals endOnSignals;
    const HeadlessResult result = RunHeadless(options, program);
    if (result.refused) {
        std::fprintf(stderr, "vox1: %s\n", result.error.c_str());
        return result.exitStatus;
    }
    std::fwrite(result.stdoutText.data(), 1, result.stdoutText.size(), stdout);
    std::fwrite(result.stderrText.data(), 1, result.stderrText.size(), stderr);
    if (!result.error.empty()) std::fprintf(stderr, "vox1: %s\n", result.error.c_str());
    return result.exitStatus;
}
