// main.cpp - the vox1 program: chooses a front end and runs the magazine.
//
//   vox1                    the window where there is a display, else the terminal
//   vox1 --window [--aspect-43] [--fullscreen] [--mute]
//   vox1 --terminal [--mute]
//   vox1 --headless --keys SCRIPT [--dump FILE] [--screenshots DIR] [--snap-at MS,...] [--wav FILE]
//
// Options only choose how the PC is shown; the magazine runs the same.
// Bad options: a one-line message on standard error and exit code 2.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "app/program.h"
#include "frontend/headless.h"
#include "frontend/terminal.h"
#include "frontend/window.h"

namespace {

constexpr int kUsageError = 2;

int Fail(const std::string& message)
{
    std::cerr << "vox1: " << message << '\n';
    return kUsageError;
}

int RunHeadlessFromOptions(const HeadlessOptions& options)
{
    const HeadlessResult result = RunHeadless(options, RunMagazine);
    if (result.refused) return Fail(result.error);
    std::fwrite(result.stdoutText.data(), 1, result.stdoutText.size(), stdout);
    std::fwrite(result.stderrText.data(), 1, result.stderrText.size(), stderr);
    if (!result.error.empty()) std::cerr << "vox1: " << result.error << '\n';
    return result.exitStatus;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"vox1 - the disk magazine VOX, issue 1, on an emulated PC"};
    app.set_version_flag("--version", std::string("vox1 ") + VOX1_VERSION);

    bool window = false, terminal = false, headless = false;
    WindowOptions windowOptions;
    HeadlessOptions headlessOptions;
    std::vector<int64_t> snapAt;

    auto* windowFlag = app.add_flag("--window", window, "show the PC in a window (SDL2)");
    auto* terminalFlag = app.add_flag("--terminal", terminal, "show the PC in this terminal");
    auto* headlessFlag = app.add_flag("--headless", headless, "run on a virtual clock with a key script, for tests");
    windowFlag->excludes(terminalFlag)->excludes(headlessFlag);
    terminalFlag->excludes(headlessFlag);

    app.add_flag("--aspect-43", windowOptions.aspect43, "window: stretch to 4:3 as on a CRT instead of integer scaling");
    app.add_flag("--fullscreen", windowOptions.fullscreen, "window: start in fullscreen (Alt+Enter, F11 toggle)");
    bool mute = false;
    auto* muteFlag = app.add_flag("--mute", mute, "window, terminal: no sound from the PC's speaker (the picture copy beeps)");
    muteFlag->excludes(headlessFlag);

    auto* keys = app.add_option("--keys", headlessOptions.script, "headless: the key script")->needs(headlessFlag);
    auto* keysFileOption =
        app.add_option("--keys-file", headlessOptions.keysFile, "headless: read the key script from FILE")->needs(headlessFlag);
    auto* dumpOption = app.add_option("--dump", headlessOptions.dumpPath, "headless: write every snapshot as a JSON line to FILE")
        ->needs(headlessFlag);
    auto* screenshotsOption = app.add_option("--screenshots", headlessOptions.screenshotDir, "headless: write every snapshot as DIR/NNNN.png")
        ->needs(headlessFlag);
    const CLI::Validator wholeMs(
        [](const std::string& value) {
            const bool digits = !value.empty() && value.size() <= 12 && value.find_first_not_of("0123456789") == std::string::npos;
            return digits ? std::string() : "'" + value + "' is not a whole number of milliseconds";
        },
        "MS");
    app.add_option("--snap-at", snapAt, "headless: also snapshot at these virtual milliseconds")
        ->delimiter(',')
        ->check(wholeMs)
        ->needs(headlessFlag);
    app.add_option("--wav", headlessOptions.wavPath, "headless: write what the speaker played as a WAV file FILE")
        ->needs(headlessFlag);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        if (const auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
        return Fail(what + " (see vox1 --help)");
    }

    if (headless) {
        // An empty script is valid, but it has to be given.
        if (keys->count() == 0 && keysFileOption->count() == 0) {
            return Fail("--headless needs a key script: --keys SCRIPT or --keys-file FILE");
        }
        // An empty name is no output at all: refuse it rather than lose it.
        if (dumpOption->count() > 0 && headlessOptions.dumpPath.empty()) return Fail("--dump needs a file name");
        if (screenshotsOption->count() > 0 && headlessOptions.screenshotDir.empty()) {
            return Fail("--screenshots needs a folder name");
        }
        headlessOptions.snapAtMs = snapAt;
        // The run's records go to the dump and the screenshots as they are
        // taken; none is kept in memory.
        headlessOptions.keepRecords = false;
        return RunHeadlessFromOptions(headlessOptions);
    }
    windowOptions.mute = mute;
    if (terminal || (!window && !WindowAvailable())) return RunInTerminal(RunMagazine, TerminalOptions{mute});
    return RunInWindow(RunMagazine, windowOptions);
}
