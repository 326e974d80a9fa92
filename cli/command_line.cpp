// command_line.cpp - the options of vox1, their help and their rules.
#include <CLI/CLI.hpp>

#include "cli/command_line.h"

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "base/exit_status.h"
#include "base/shown.h"
#include "cli/key_list.h"
#include "content/issue.h"
#include "frontend/headless/outputs.h"

namespace {

// Every refusal below returns through here. It starts from a fresh CommandLine, so nothing the
// parse has already put in `line` goes out with the error, and it writes nothing itself: the
// sentence travels in `error`.
CommandLine Fail(const std::string& message)
{
    CommandLine refused;
    refused.exitStatus = kExitUsage;
    refused.error = message;
    return refused;
}

// For --help and --version, whose text CLI11 has already written by the time this is called;
// `printed` tells that case from a refusal, which carries a message instead.
CommandLine Printed(int status)
{
    CommandLine printed;
    printed.exitStatus = status;
    printed.printed = true;
    return printed;
}

// The front ends' flags as a sentence lists them: "--a, --b or --c".
std::string FrontEndFlags()
{
    // The separator goes before each flag but the first. Testing i == 0 before the last row
    // matters for a table of one, which would otherwise begin with " or ". Three rows give "--a,
    // --b or --c", two give "--a or --b".
    const std::span<const FrontEnd> rows = FrontEnds();
    std::string list;
    for (size_t i = 0; i < rows.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == rows.size() ? " or " : ", ") + std::string(rows[i].flag);
    }
    return list;
}

// A parse error of CLI11 as one line. It can repeat what was typed (a bad
// value, line ends and all), so the line is shown as any user-given value
// is, only with room for the sentence around it.
std::string OneLine(const std::string& what) { return ShownValue(what, 160); }

// The part of --help after the options: what a newcomer needs to drive the
// magazine and to write a key script, then the exit statuses and examples.
//
// The "Keys:" part of --help, from the table the manual and the README follow
// too: each place, then its words, continued lines under the first.
std::string KeyListHelp()
{
    std::string out = "\nKeys:\n";
    for (const KeyListLine& line : kKeyListLines) {
        std::string row = "  " + std::string(line.place);
        // resize() cuts as well as pads: after the two leading spaces a place has 12 characters,
        // and a longer one would lose its end. At exactly 12 no gap is left before the words.
        row.resize(14, ' ');
        // Copied character by character so that a line end inside the help text is followed by 14
        // spaces, which puts the continued line under the first word. The 14 must stay equal to
        // the width the row was padded to.
        for (const char* c = line.help; *c != '\0'; ++c) {
            row += *c;
            if (*c == '\n') row += std::string(14, ' ');
        }
        out += row + "\n";
    }
    return out;
}

// The line end right after the opening bracket makes the blank line below the key list, and the
// empty line at the end sets off "Exit status:". The 124 and the limits are plain text here, not
// taken from a table, so a change to them elsewhere has to be repeated by hand.
constexpr char kKeyScriptHelp[] = R"(
Key script (--keys, --keys-file): tokens separated by spaces, in order.
  Enter Esc Up Down PgUp F1 Ctrl+Home Alt+3 Ctrl+Break ...   named keys
  w  z  ż               one character;  type:TEXT  each character of TEXT
  wait:MS               the next token comes MS virtual milliseconds later
  snap                  a snapshot once the program waits for a key
  The menu acts on the last key of each ticker step (about 100 ms), so
  put wait:150 between menu keys. When the script is used up and the
  program waits for a key, the run ends with exit status 124. The waits
  of one script add up to at most 1000000000000 ms (about 31 years);
  a script is at most 16 MiB.

)";

// The "Exit status:" part of --help, from the one table the manual and the
// README follow too: each status, then its meaning wrapped at 72 columns.
std::string ExitStatusHelp()
{
    std::string out = "Exit status:\n";
    for (const ExitStatusLine& line : kExitStatusLines) {
        std::string row = "  " + std::string(line.status);
        // The status column, 17 wide with its indent; a status over 15 characters would be cut.
        // The same 17 is used below both as the indent of continued rows and as the test for a row
        // that has no word yet, so the numbers change together.
        row.resize(17, ' ');
        std::string word;
        // A word is placed only when a space follows it. The space added here makes the last word
        // go through the same branch, or it would be lost.
        const std::string meaning = std::string(line.meaning) + ' ';
        for (char c : meaning) {
            if (c != ' ') {
                word += c;
                continue;
            }
            // The second condition keeps a word too long for the column from breaking a row that
            // is still bare: it stands whole on that row instead of leaving an empty one above it.
            if (row.size() + word.size() > 72 && row.size() > 17) {
                out += row + "\n";
                row = std::string(17, ' ');
            }
            if (row.size() > 17) row += ' ';
            row += word;
            word.clear();
        }
        // The row still being filled when the words run out; the loop writes a row only when the
        // next word starts a new one.
        out += row + "\n";
    }
    return out;
}

// A raw string, so the backslash in the headless example is printed as a backslash, ready to paste
// into a shell, and does not join two lines of this source.
constexpr char kHelpExamples[] = R"(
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
  vox1 --new-issue my-issue
      a starter issue of three short articles in the new folder my-issue,
      each file with comments that teach the format
  vox1 --issue my-issue --check
      whether the issue written in the folder my-issue keeps every rule
      of the format (each fault as file:line:column: what is wrong)
  vox1 --issue my-issue --web my-site
      the browser edition carrying the issue in my-issue, written into the
      folder my-site: open my-site/index.html, or put it on a web server
  vox1 --issue my-issue --terminal
      read it in this terminal
  vox1 --issue my-issue --terminal --watch
      read it in this terminal while editing it elsewhere: each change
      that keeps the rules shows within a second, at the same page; the
      faults of one that does not are listed, and the old issue stays
)";

}   // namespace

// Parses first, then settles the modes in a fixed order: --new-issue, --watch, the issue and
// edition, --check, --web, --export, and last the front ends with their options. Each mode that
// runs nothing returns as soon as its own rules hold, so later steps can rely on it being absent.
// The order also decides which message a command line with several faults gets. Help and version
// text goes to `out`; a refusal is only returned.
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out)
{
    CLI::App app{"vox1 - the disk magazine VOX, issue 1, on an emulated PC", "vox1"};
    app.set_version_flag("--version", std::string("vox1 ") + VOX1_VERSION);
    app.footer(KeyListHelp() + kKeyScriptHelp + ExitStatusHelp() + kHelpExamples);
    app.get_formatter()->column_width(26);

    // The edition: data chosen once, before anything is drawn. Always the
    // Polish one unless asked for; the locale is no guide to who reads.
    std::string lang(Editions().front().code);
    // Gives "pl|en" for the codes pl and en, used as the value's name in the help and again in the
    // refusal of an unknown code. It follows the table of editions; the help sentence of --lang
    // names them by hand.
    std::string langCodes;
    for (const Edition& edition : Editions()) langCodes += (langCodes.empty() ? "" : "|") + std::string(edition.code);
    const CLI::Option* langOption
        = app.add_option("--lang", lang, "the edition: pl, the magazine as it was (the default), or en, in English")
              ->type_name(langCodes)
              ->group("Edition");
    // The option pointers are kept beside the strings because an empty string cannot tell "not
    // given" from `--issue ""`. count() can, and the second is refused by name further down.
    std::string issueDir;
    const CLI::Option* issueOption
        = app.add_option("--issue", issueDir,
                         "read the issue from the folder DIR (the format of content/) instead of the compiled one")
              ->type_name("DIR")
              ->group("Edition");
    bool watch = false;
    app.add_flag("--watch", watch, "with --issue: read DIR again whenever a file in it changes and stay on the same page")
        ->group("Edition");
    std::string newIssueDir;
    const CLI::Option* newIssueOption
        = app.add_option("--new-issue", newIssueDir,
                         "write a starter issue into DIR (new or empty) to edit and read with --issue, then exit")
              ->type_name("DIR")
              ->group("Edition");

    // Options are bound by reference to fields of this object, directly or through the references
    // below, so the parse fills the result in place. It has to exist before they are added and
    // stay put until the parse is over.
    CommandLine line;
    bool aspect43 = false, squarePixels = false;
    WindowOptions& windowOptions = line.window;
    HeadlessOptions& headlessOptions = line.headless;
    // Collected apart from the headless options and handed over only after their rules have
    // passed.
    std::vector<int64_t> snapAt;

    const std::string frontEnds = "Front ends (none given: the window if there is a display, else the terminal)";
    // One entry for each row of FrontEnds(), in the same order: the loop after the parse uses an
    // index here to find the row there.
    std::vector<const CLI::Option*> frontEndFlags;
    for (const FrontEnd& row : FrontEnds()) frontEndFlags.push_back(app.add_flag(row.flag, row.help)->group(frontEnds));

    const std::string windowGroup = "Window";
    app.add_flag("--aspect-43", aspect43, "4:3 as the monitor showed it, kept sharp (the default)")->group(windowGroup);
    app.add_flag("--square-pixels", squarePixels, "square pixels, scaled by whole multiples only")->group(windowGroup);
    bool windowed = false;
    app.add_flag("--fullscreen", windowOptions.fullscreen, "start in fullscreen (Alt+Enter or F11 toggles)")->group(windowGroup);
    app.add_flag("--windowed", windowed, "start in a window (the window is otherwise as it was left)")->group(windowGroup);
    bool mute = false, sound = false;
    app.add_flag("--mute", mute, "no sound from the PC's speaker (the picture copy beeps)")->group("Window and terminal");
    app.add_flag("--sound", sound, "the PC's speaker sounds (the default); says so if it cannot")->group("Window and terminal");

    const std::string headlessGroup = "Headless";
    // Whatever is put in this list is refused without --headless by a single loop below, so a new
    // headless option needs no check of its own, only its place here.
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
    // A CLI11 validator answers with an empty string to accept and with a message to refuse.
    // Digits alone are allowed, so "1.5" and "+5" fail, as does an empty value. Twelve digits, at
    // most 999999999999, stay well inside 64 bits; leading zeros count towards the twelve.
    const CLI::Validator wholeMs(
        [](const std::string& value) {
            const bool digits
                = !value.empty() && value.size() <= 12 && value.find_first_not_of("0123456789") == std::string::npos;
            // Shown escaped with the rest of the parse error's line.
            return digits ? std::string() : "'" + value + "' is not a whole number of milliseconds";
        },
        "");
    // The list is split at the commas before the check, so in "250,500" each number is judged
    // alone.
    headlessOnly.push_back(app.add_option("--snap-at", snapAt, "also take a snapshot at these virtual milliseconds")
                               ->delimiter(',')
                               ->check(wholeMs)
                               ->type_name("MS[,MS...]")
                               ->expected(1, 1 << 20)   // a plain name in the help, not "MS ..."
                               ->group(headlessGroup));
    headlessOnly.push_back(app.add_option("--wav", headlessOptions.wavPath, "write what the speaker played as a WAV file")
                               ->type_name("FILE")
                               ->group(headlessGroup));
    headlessOnly.push_back(
        app.add_option("--trace", headlessOptions.tracePath, "write one line per PC event to FILE (- for standard output)")
            ->type_name("FILE")
            ->group(headlessGroup));

    std::string& exportDir = line.exportDir;
    const CLI::Option* exportOption
        = app.add_option("--export", exportDir, "write the issue as files into DIR (made if missing), then exit")
              ->type_name("DIR")
              ->group("Export");
    const CLI::Option* webOption
        = app.add_option("--web", line.webDir,
                         "with --issue: write the browser edition carrying that issue into DIR (made if missing), then exit")
              ->type_name("DIR")
              ->group("Export");
    bool check = false;
    const CLI::Option* checkOption
        = app.add_flag("--check", check, "check that the picture at the end of vox1 is whole, then exit")->group("Export");
    // CLI11's help, version and extras exceptions all derive from ParseError, so the general
    // handler must stay last or it would turn --help into an error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // exit() writes the help to the stream it is given and returns the status, which is
        // success for help and version. `out` is passed for both of its streams, so nothing goes
        // to standard error.
        return Printed(app.exit(e, out, out));
    } catch (const CLI::CallForVersion& e) {
        return Printed(app.exit(e, out, out));
    } catch (const CLI::ExtrasError&) {
        // Only the first leftover is named. A leading dash decides the wording: "--foo" is an
        // unknown option, "foo" an unexpected argument.
        const std::vector<std::string> extras = app.remaining();
        const std::string first = extras.empty() ? std::string() : extras.front();
        return Fail((first.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + Quoted(first)
                    + " (see vox1 --help)");
    } catch (const CLI::ParseError& e) {
        return Fail(OneLine(e.what()) + " (see vox1 --help)");
    }
    // Comes before the edition is looked at, since --lang is refused here like any other option.
    if (newIssueOption->count() > 0) {
        for (const CLI::Option* other : app.get_options())
            if (other != newIssueOption && other->count() > 0)
                return Fail("--new-issue goes alone, not with " + other->get_name());
        if (newIssueDir.empty()) return Fail("--new-issue needs a folder name");
        line.newIssueDir = newIssueDir;
        line.action = CommandLine::NewIssue;
        return line;
    }
    if (watch) {
        if (issueOption->count() == 0) return Fail("--watch needs --issue DIR (see vox1 --help)");
        // --web is not in this list because its own loop below refuses --watch. app.count() throws
        // for a name that was never added, so "--headless" must remain a flag in the front ends'
        // table.
        for (const char* other : {"--headless", "--export", "--check"})
            if (app.count(other) > 0)
                return Fail(std::string("--watch is for the window and the terminal: it cannot go with ") + other);
    }
    if (issueOption->count() > 0) {
        // The issue's own editions are known once it is read (main).
        if (issueDir.empty()) return Fail("--issue needs a folder name");
        line.issueDir = issueDir;
        // An empty `lang` means that --lang was not given; a code that was given is passed on
        // unchecked. Without --issue the code is checked and the edition chosen on the spot, and
        // `line.lang` is left alone.
        line.lang = langOption->count() > 0 ? lang : std::string();
    } else if (!ChooseEdition(lang)) {
        return Fail("--lang is " + langCodes + ", not " + Quoted(lang));
    }

    if (check) {
        // Any option added to the app later is refused beside --check without a change here, front
        // ends and --lang included.
        for (const CLI::Option* other : app.get_options())
            if (other != checkOption && other != issueOption && other->count() > 0)
                return Fail("--check goes alone or with --issue, not with " + other->get_name());
        line.action = CommandLine::Check;
        return line;
    }
    if (webOption->count() > 0) {
        if (issueOption->count() == 0) return Fail("--web needs --issue DIR: the issue it carries");
        // --lang is let through because the edition has a bearing on what is written; everything
        // else, --export and the front ends among them, is refused.
        for (const CLI::Option* other : app.get_options()) {
            if (other != webOption && other != langOption && other != issueOption && other->count() > 0)
                return Fail("--web runs nothing: it cannot go with " + other->get_name());
        }
        if (line.webDir.empty()) return Fail("--web needs a folder name");
        line.action = CommandLine::Web;
        return line;
    }
    if (exportOption->count() > 0) {
        // The export runs nothing, so every option about running is out of place beside it.
        for (const CLI::Option* other : app.get_options()) {
            if (other != exportOption && other != langOption && other != issueOption && other->count() > 0)
                return Fail("--export runs nothing: it cannot go with " + other->get_name());
        }
        if (exportDir.empty()) return Fail("--export needs a folder name");
        line.action = CommandLine::Export;
        return line;
    }
    // `frontEnd` points at the table's row, not at a copy. It stays null when no front end is
    // named, which is also how a second one is noticed.
    for (size_t i = 0; i < frontEndFlags.size(); ++i) {
        if (frontEndFlags[i]->count() == 0) continue;
        if (line.frontEnd != nullptr) return Fail("choose one front end: " + FrontEndFlags() + " (see vox1 --help)");
        line.frontEnd = &FrontEnds()[i];
    }
    const bool headless = line.Runs("--headless");
    if (aspect43 && squarePixels) return Fail("--aspect-43 and --square-pixels contradict each other");
    if (windowOptions.fullscreen && windowed) return Fail("--fullscreen and --windowed contradict each other");
    if (mute && sound) return Fail("--mute and --sound contradict each other");
    if (headless && (mute || sound)) return Fail("--mute and --sound are for the window and the terminal, not --headless");
    // Also catches `--keys` with no front end named at all: headless is never picked by itself.
    for (const CLI::Option* option : headlessOnly) {
        if (!headless && option->count() > 0) return Fail(option->get_name() + " needs --headless (see vox1 --help)");
    }
    windowOptions.aspect43 = !squarePixels;   // 4:3 unless square pixels are asked for
    // What was given wins over what the window kept from its last run.
    windowOptions.given.aspect43 = aspect43 || squarePixels;
    // --windowed leaves `fullscreen` false, just as giving neither flag does; only `given` shows
    // that a window was asked for and that the kept state must yield.
    windowOptions.given.fullscreen = windowOptions.fullscreen || windowed;
    // Likewise --sound leaves `mute` false but sets `given.mute`, so it can undo a mute kept from
    // the last run.
    windowOptions.given.mute = mute || sound;

    if (headless) {
        // The rules ask by option name whether something was given, so an option with an empty
        // value still counts as given. An empty answer means accepted.
        const std::string refused
            = HeadlessOptionRules(headlessOptions, [&app](const char* option) { return app.count(option) > 0; });
        if (!refused.empty()) return Fail(refused);
        headlessOptions.snapAtMs = snapAt;
        // The run's records go to the dump and the screenshots as they are
        // taken; none is kept in memory.
        headlessOptions.keepRecords = false;
        line.action = CommandLine::Run;
        return line;
    }
    // Both front ends get the setting, since with none named the choice between window and
    // terminal is still open here.
    windowOptions.mute = mute;
    line.terminal.mute = mute;
    // Set only on this path: --watch has been refused with every other action and with --headless
    // by now.
    line.watch = watch;
    line.action = CommandLine::Run;
    return line;
}
