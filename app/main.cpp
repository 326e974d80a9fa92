// main.cpp - the vox1 program: chooses a front end and runs the magazine.
//
//   vox1                    the window where there is a display, else the terminal
//   vox1 --window [--aspect-43 (the default) | --square-pixels] [--fullscreen] [--mute]
//   vox1 --terminal [--mute]
//   vox1 --headless --keys SCRIPT [--dump FILE] [--screenshots DIR] [--snap-at MS,...] [--wav FILE]
//   vox1 --export DIR       the issue as text, web pages and a PNG; nothing runs
//   any of these --lang pl|en   the Polish edition (the default) or the English one
//
// Options only choose how the PC is shown; the magazine runs the same.
// Bad options: a one-line message on standard error and exit code 2.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "app/program.h"
#include "content/issue.h"
#include "export/export.h"
#include "frontend/headless/headless.h"
#include "frontend/terminal/terminal.h"
#include "frontend/window/window.h"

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

// The part of --help after the options: what a newcomer needs to drive the
// magazine and to write a key script.
constexpr char kHelpFooter[] = R"(
Keys:
  intro       type any password (it shows as stars), then Enter
  menu        Up/Down choose an article, Enter opens it, Esc leaves
  page        Down/Up turn the pages, Esc goes back to the menu
  picture     on the page that offers it: w shows the picture (any key
              returns), z writes it to td.bmp in the current folder
  everywhere  Ctrl+Break (Ctrl+C in a terminal) stops the program
  window      Alt+Enter or F11 fullscreen, F12 a screenshot into
              ~/Pictures/vox1 (your pictures folder)

Key script (--keys, --keys-file): tokens separated by spaces, in order.
  Enter Esc Up Down PgUp F1 Ctrl+Home Alt+3 Ctrl+Break ...   named keys
  w  z  ż               one character;  type:TEXT  each character of TEXT
  wait:MS               the next token comes MS virtual milliseconds later
  snap                  a snapshot once the program waits for a key
  The menu acts on the last key of each ticker step (about 100 ms), so
  put wait:150 between menu keys. When the script is used up and the
  program waits for a key, the run ends with exit status 124. The waits
  of one script add up to at most 1000000000000 ms (about 31 years).

Exit status:
  0              left from the menu with Esc, or the window was closed
  2              a bad command line, a front end that cannot start here,
                 or an output folder or file that cannot be used
  66             --export: the executable holds no intact picture
  74             an output (dump, screenshot, WAV, export) could not be written
  2 3 5 100 101  the magazine's runtime error after a failed file operation
                 (file or path not found, access denied, read, write)
  124            headless: the key script ended
  255            Ctrl+Break
  128+n          ended by signal n (129 a hang-up, 130 SIGINT, 143
                 SIGTERM); 129 also when the terminal or the X display goes
                 away or fails

Examples:
  vox1 --terminal
  vox1 --window --lang en
      the issue in English: every menu, page and message translated,
      the same screens, keys and picture
  vox1 --headless --keys "Enter snap Down wait:150 Enter snap Esc wait:150 Esc" \
       --dump run.jsonl --screenshots shots
      the menu, the second article and the way out: three JSON lines in
      run.jsonl and shots/0001.png to shots/0003.png
  vox1 --export vox1-issue
      the whole issue as issue.txt, index.html, 01.html ... 15.html,
      style.css and picture.png in the folder vox1-issue
)";

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"vox1 - the disk magazine VOX, issue 1, on an emulated PC", "vox1"};
    app.set_version_flag("--version", std::string("vox1 ") + VOX1_VERSION);
    app.footer(kHelpFooter);
    app.get_formatter()->column_width(26);

    // The edition: data chosen once, before anything is drawn. Always the
    // Polish one unless asked for; the locale is no guide to who reads.
    std::string lang(Editions().front().code);
    std::string langCodes;
    for (const Edition& edition : Editions()) langCodes += (langCodes.empty() ? "" : "|") + std::string(edition.code);
    const CLI::Option* langOption =
        app.add_option("--lang", lang, "the edition: pl, the magazine as it was (the default), or en, in English")
            ->type_name(langCodes)
            ->group("Edition");

    bool window = false, terminal = false, headless = false;
    bool aspect43 = false, squarePixels = false;
    WindowOptions windowOptions;
    HeadlessOptions headlessOptions;
    std::vector<int64_t> snapAt;

    const std::string frontEnds = "Front ends (none given: the window if there is a display, else the terminal)";
    app.add_flag("--window", window, "show the PC in a window (SDL2)")->group(frontEnds);
    app.add_flag("--terminal", terminal, "show the PC in this terminal")->group(frontEnds);
    app.add_flag("--headless", headless, "a virtual clock and a key script (tests, screenshots)")
        ->group(frontEnds);

    const std::string windowGroup = "Window";
    app.add_flag("--aspect-43", aspect43, "4:3 as the monitor showed it, kept sharp (the default)")
        ->group(windowGroup);
    app.add_flag("--square-pixels", squarePixels, "square pixels, scaled by whole multiples only")->group(windowGroup);
    app.add_flag("--fullscreen", windowOptions.fullscreen, "start in fullscreen (Alt+Enter or F11 toggles)")
        ->group(windowGroup);
    bool mute = false;
    const CLI::Option* muteFlag =
        app.add_flag("--mute", mute, "no sound from the PC's speaker (the picture copy beeps)")->group("Window and terminal");

    const std::string headlessGroup = "Headless";
    std::vector<CLI::Option*> headlessOnly;
    headlessOnly.push_back(app.add_option("--keys", headlessOptions.script, "the key script (see below)")
                               ->type_name("SCRIPT")
                               ->group(headlessGroup));
    headlessOnly.push_back(app.add_option("--keys-file", headlessOptions.keysFile, "read the key script from FILE")
                               ->type_name("FILE")
                               ->group(headlessGroup));
    headlessOnly.push_back(app.add_option("--dump", headlessOptions.dumpPath, "write every snapshot as a JSON line to FILE")
                               ->type_name("FILE")
                               ->group(headlessGroup));
    headlessOnly.push_back(
        app.add_option("--screenshots", headlessOptions.screenshotDir, "each snapshot as DIR/0001.png, ... (DIR is made)")
            ->type_name("DIR")
            ->group(headlessGroup));
    const CLI::Validator wholeMs(
        [](const std::string& value) {
            const bool digits = !value.empty() && value.size() <= 12 && value.find_first_not_of("0123456789") == std::string::npos;
            return digits ? std::string() : "'" + value + "' is not a whole number of milliseconds";
        },
        "");
    headlessOnly.push_back(app.add_option("--snap-at", snapAt, "also take a snapshot at these virtual milliseconds")
                               ->delimiter(',')
                               ->check(wholeMs)
                               ->type_name("MS[,MS...]")
                               ->expected(1, 1 << 20)   // a plain name in the help, not "MS ..."
                               ->group(headlessGroup));
    headlessOnly.push_back(app.add_option("--wav", headlessOptions.wavPath, "write what the speaker played as a WAV file")
                               ->type_name("FILE")
                               ->group(headlessGroup));

    std::string exportDir;
    const CLI::Option* exportOption =
        app.add_option("--export", exportDir, "write the issue as files into DIR (made if missing), then exit")
            ->type_name("DIR")
            ->group("Export");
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
    if (!ChooseEdition(lang)) return Fail("--lang is " + langCodes + ", not '" + lang + "'");

    if (exportOption->count() > 0) {
        // The export runs nothing, so every option about running is out of place beside it.
        for (const CLI::Option* other : app.get_options()) {
            if (other != exportOption && other != langOption && other->count() > 0) return Fail("--export runs nothing: it cannot go with " + other->get_name());
        }
        if (exportDir.empty()) return Fail("--export needs a folder name");
        const ExportResult result = ExportIssue(exportDir);
        (result.exitCode == 0 ? std::cout : std::cerr) << "vox1: " << result.message << '\n';
        return result.exitCode;
    }
    if (int{window} + int{terminal} + int{headless} > 1) {
        return Fail("choose one front end: --window, --terminal or --headless (see vox1 --help)");
    }
    if (aspect43 && squarePixels) return Fail("--aspect-43 and --square-pixels contradict each other");
    if (headless && muteFlag->count() > 0) return Fail("--mute is for the window and the terminal, not --headless");
    for (const CLI::Option* option : headlessOnly) {
        if (!headless && option->count() > 0) return Fail(option->get_name() + " needs --headless (see vox1 --help)");
    }
    windowOptions.aspect43 = !squarePixels;   // 4:3 unless square pixels are asked for

    if (headless) {
        // An empty script is valid, but it has to be given.
        if (app.count("--keys") == 0 && app.count("--keys-file") == 0) {
            return Fail("--headless needs a key script: --keys SCRIPT or --keys-file FILE");
        }
        // An empty name is no output at all: refuse it rather than lose it.
        struct Output {
            const char* option;
            const std::string& name;
            const char* needs;
        };
        const Output outputs[] = {{"--dump", headlessOptions.dumpPath, "a file name"},
                                  {"--screenshots", headlessOptions.screenshotDir, "a folder name"},
                                  {"--wav", headlessOptions.wavPath, "a file name"}};
        for (const Output& output : outputs) {
            if (app.count(output.option) > 0 && output.name.empty()) {
                return Fail(std::string(output.option) + " needs " + output.needs);
            }
        }
        headlessOptions.snapAtMs = snapAt;
        // The run's records go to the dump and the screenshots as they are
        // taken; none is kept in memory.
        headlessOptions.keepRecords = false;
        return RunHeadlessFromOptions(headlessOptions);
    }
    windowOptions.mute = mute;
    // Without a front end chosen, a display that does not answer (a DISPLAY
    // left from a session that is gone) is no display.
    if (terminal || (!window && !(WindowAvailable() && DisplayAnswers()))) {
        return RunInTerminal(RunMagazine, TerminalOptions{mute});
    }
    return RunInWindow(RunMagazine, windowOptions);
}
